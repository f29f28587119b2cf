// The tray: three slots dealt by weight, each piece with a hidden drop preview and gray ghost;
// graying of pieces that fit nowhere; the revive deal of pieces sure to fit.

#include "board/play_scene.hpp"
#include "board/rules/tray_rules.hpp"
#include "board/timer_keys.hpp"
#include "pieces/block_factory.hpp"
#include "pieces/rules/weights.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/actions.hpp"

#include <algorithm>

int PlayScene::drawTrayLook() const {
    if (game_.usableColors.empty()) return UBlock::LOOK_TRAY;
    return game_.usableColors[pf::Random::intIn(0, static_cast<int>(game_.usableColors.size()) - 1)];
}

void PlayScene::clearSlot(int s) {
    state_.emptySlot(s);
}

pf::Vec2 PlayScene::trayHomePosition(int s, int columnCount, int rowCount) const {
    const pf::Node* layer = boardLayer();
    const pf::Vec2 p = layer ? layer->convertToNodeSpace(trayAnchors()[s]) : trayAnchors()[s];
    const rules::TrayPose pose = rules::trayPose(columnCount, rowCount, pitch());
    return {p.x + pose.dx, p.y + pose.dy};
}

void PlayScene::buildSlot(int s, int shapeId, bool byWeight, bool random) {
    if (!boardLayer()) return;
    clearSlot(s);
    const int look = drawTrayLook();
    const int type = pf::Random::intIn(1, 6);
    const int code = type * 10 + look;
    auto& factory = BlockFactory::getInstance();
    BlockPtr piece = !byWeight ? factory.getNewBlock(shapeId, code)
                     : random  ? factory.getNewBlockByRandom(code)
                               : factory.getNewBlockByWeight(code, scores_.score());

    const int columns = piece->getColumnCount(), rows = piece->getRowCount();
    const float scale = rules::trayPose(columns, rows, pitch()).scale;
    piece->homePosition = trayHomePosition(s, columns, rows);
    piece->setPosition(piece->homePosition);
    piece->setScale(tunables::POP_START_SCALE);
    piece->runAction(pf::sequence(pf::scaleTo(tunables::POP_S, scale * tunables::POP_OVERSHOOT),
                                  pf::scaleTo(tunables::POP_S, scale)));
    piece->setName("preBlock" + std::to_string(s));
    piece->changeBlockColor(look);
    piece->setDistance(pitch());
    piece->setUScale(tunables::TRAY_CELL_SCALE);
    piece->scene = this;

    BlockPtr preview = makeCompanion(s, piece->shapeId, type * 10 + UBlock::LOOK_PREVIEW);
    BlockPtr ghost = makeCompanion(s, piece->shapeId, UBlock::LOOK_GHOST);
    state_.fillSlot(s, code, std::move(piece), tunables::TRAY_Z, std::move(preview), std::move(ghost));
}

BlockPtr PlayScene::makeCompanion(int s, int shapeId, int code) {
    BlockPtr b = BlockFactory::getInstance().getNewBlock(shapeId, code);
    b->setVisible(false);
    b->setOpacity(tunables::COMPANION_OPACITY);
    b->setDistance(pitch());
    b->setUScale(tunables::PREVIEW_SCALE);
    b->scene = this;
    b->setPosition(companionHome(s));
    return b;
}

void PlayScene::reshapeSlot(int s, int shapeId) {
    if (s < 0 || s >= TRAY_SLOTS || !boardLayer()) return;
    const Block* old = trayBlocks()[s];
    if (!old) return;
    const int code = old->colorCode;
    const Block* oldPreview = trayPreviews()[s];
    const int previewCode = oldPreview ? oldPreview->colorCode : code / 10 * 10 + UBlock::LOOK_PREVIEW;

    BlockPtr piece = BlockFactory::getInstance().getNewBlock(shapeId, code);
    const int columns = piece->getColumnCount(), rows = piece->getRowCount();
    piece->homePosition = trayHomePosition(s, columns, rows);
    piece->setPosition(piece->homePosition);
    piece->setScale(rules::trayPose(columns, rows, pitch()).scale);
    piece->setName("preBlock" + std::to_string(s));
    piece->setDistance(pitch());
    piece->setUScale(tunables::TRAY_CELL_SCALE);
    piece->scene = this;
    BlockPtr preview = makeCompanion(s, shapeId, previewCode);
    BlockPtr ghost = makeCompanion(s, shapeId, UBlock::LOOK_GHOST);
    state_.fillSlot(s, code, std::move(piece), 0, std::move(preview), std::move(ghost));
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

PlayScene::TrayFit PlayScene::grayUnplaceable() {
    TrayFit fit;
    for (int s = 0; s < TRAY_SLOTS; ++s) {
        Block* piece = trayBlocks()[s];
        if (!piece || !trayPreviews()[s]) continue;
        ++fit.pieces;
        trayPreviews()[s]->setVisible(false);
        const bool fits = fitsAnywhere(piece);
        piece->setGray(!fits);
        fit.fitting += fits;
    }
    return fit;
}

// Candidates are drawn as a uniform shape each, as many times as it takes. When the board leaves
// room for fewer than three different shapes the search must still end: a slot then takes a shape
// already dealt if that is all that fits, and when nothing fits at all, any shape not yet dealt
// (the next game-over check then ends the game as it would without the revive).
void PlayScene::refreshCanEliminateBlocks() {
    drawTrayLook(); // the candidates' look: they are only tested, never shown
    const rules::Bitboard occupied = boardBits();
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
    for (int s = 0; s < TRAY_SLOTS; ++s) {
        Block* ghost = trayGhosts()[s];
        if (!trayBlocks()[s] || !ghost) continue;
        ghost->stopAllActions();
        ghost->stopAllBlockActions();
        ghost->setVisible(false);
    }
    hintBlocked_ = true;
    saveGameData();
}
