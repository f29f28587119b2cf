// The screen's deals: a whole tray by weight (again until it may be shown), one slot of a given
// shape, the revive's deal of pieces sure to fit. The tray part (tray.hpp) builds and grays them.

#include "board/piece_fit.hpp"
#include "board/play_scene.hpp"
#include "board/rules/tray_rules.hpp"
#include "board/timer_keys.hpp"
#include "pieces/block_factory.hpp"
#include "pieces/rules/weights.hpp"
#include "platform/base/random.hpp"

#include <algorithm>

int PlayScene::drawTrayLook() const {
    return Tray::drawLook(game_.usableColors);
}

void PlayScene::clearSlot(int s) {
    state_.emptySlot(s);
}

pf::Vec2 PlayScene::trayHomePosition(int s, int columnCount, int rowCount) const {
    return tray_.home(s, columnCount, rowCount);
}

void PlayScene::buildSlot(int s, int shapeId, bool byWeight, bool random) {
    if (!boardLayer()) return;
    clearSlot(s);
    const int look = drawTrayLook();
    const int type = pf::Random::intIn(1, 6);
    const int code = type * 10 + look;
    auto& factory = BlockFactory::getInstance();
    tray_.deal(s,
               !byWeight ? factory.getNewBlock(shapeId, code)
               : random  ? factory.getNewBlockByRandom(code)
                         : factory.getNewBlockByWeight(code, scores_.score()),
               look);
}

void PlayScene::reshapeSlot(int s, int shapeId) {
    tray_.reshape(s, shapeId);
}

void PlayScene::flushPreBlocks(bool random, bool /*assist*/) {
    do {
        for (int s = 0; s < TRAY_SLOTS; ++s)
            buildSlot(s, 0, true, random);
    } while (
        std::all_of(model().slots.begin(), model().slots.end(),
                    [](const rules::SlotModel& slot) { return slot.filled(); }) &&
        !rules::isDealShown(model().slots[0].shapeId, model().slots[1].shapeId, model().slots[2].shapeId));
    scheduleOnce([this] { checkPreBlock(); }, tunables::CHECK_AFTER_DEAL_S, timers::GRAY_AFTER_DEAL);
}

void PlayScene::flushPreblock(int s, int shapeId) {
    if (s < 0 || s >= TRAY_SLOTS) return;
    buildSlot(s, shapeId, false, false);
}

void PlayScene::checkPreBlock() {
    grayUnplaceable();
}

Tray::Fit PlayScene::grayUnplaceable() {
    return tray_.gray([this](const Block* piece) { return piece_fit::anywhere(model().bits(), piece); });
}

// Candidates are drawn as a uniform shape each, as many times as it takes. When the board leaves
// room for fewer than three different shapes the search must still end: a slot then takes a shape
// already dealt if that is all that fits, and when nothing fits at all, any shape not yet dealt
// (the next game-over check then ends the game as it would without the revive).
void PlayScene::refreshCanEliminateBlocks() {
    drawTrayLook(); // the candidates' look: they are only tested, never shown
    const rules::Bitboard occupied = model().bits();
    std::array<bool, rules::kShapeCount> fits{};
    bool anyFits = false;
    for (int shape = 0; shape < rules::kShapeCount; ++shape)
        anyFits |= fits[shape] = rules::fitsAnywhere(occupied, shape);

    std::vector<int> dealt;
    for (int s = 0; s < TRAY_SLOTS; ++s) {
        auto isNew = [&](int shape) { return std::find(dealt.begin(), dealt.end(), shape) == dealt.end(); };
        bool freshFits = false;
        for (int shape = 0; shape < rules::kShapeCount; ++shape)
            freshFits |= fits[shape] && isNew(shape);
        for (;;) {
            pf::Random::intIn(1, 6); // the candidate's colour, drawn as the candidate piece would be
            const int shape = rules::drawAnyShape(pf::Random::engine());
            const bool accept = freshFits ? fits[shape] && isNew(shape)
                                : anyFits ? fits[shape]
                                          : isNew(shape);
            if (!accept) continue;
            dealt.push_back(shape);
            flushPreblock(s, shape);
            break;
        }
    }
    checkPreBlock();
    tray_.endHint();
    saveGameData();
}
