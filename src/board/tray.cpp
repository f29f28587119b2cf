// The tray: three slots dealt by weight, each piece with a hidden drop preview and gray ghost;
// graying of pieces that fit nowhere; the revive deal of pieces sure to fit.

#include "board/play_scene.hpp"
#include "board/rules/tray_rules.hpp"
#include "pieces/block_factory.hpp"
#include "pieces/rules/weights.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/actions.hpp"

#include <algorithm>

namespace {

constexpr std::uint8_t COMPANION_OPACITY = 120;
constexpr float POP_TIME = 0.15f;
constexpr float POP_OVERSHOOT = 1.1f;

} // namespace

int PlayScene::drawTrayLook() const {
    if (usableColors.empty()) return UBlock::LOOK_TRAY;
    return usableColors[pf::Random::intIn(0, static_cast<int>(usableColors.size()) - 1)];
}

bool PlayScene::trayEmpty() const {
    return std::all_of(trayBlocks.begin(), trayBlocks.end(), [](const Block* b) { return b == nullptr; });
}

void PlayScene::clearSlot(int s) {
    for (auto* slots : {&trayBlocks, &trayPreviews, &trayGhosts}) {
        if ((*slots)[s]) (*slots)[s]->removeFromParent();
        (*slots)[s] = nullptr;
    }
}

pf::Vec2 PlayScene::trayHomePosition(int s, int columnCount, int rowCount) const {
    const pf::Vec2 p = boardLayer ? boardLayer->convertToNodeSpace(trayAnchors[s]) : trayAnchors[s];
    const rules::TrayPose pose =
        rules::trayPose(columnCount, rowCount, static_cast<float>(cellSize + cellGap));
    return {p.x + pose.dx, p.y + pose.dy};
}

void PlayScene::buildSlot(int s, int shapeId, bool byWeight, bool random) {
    if (!boardLayer) return;
    if (trayBlocks[s]) clearSlot(s);
    const int look = drawTrayLook();
    const int type = pf::Random::intIn(1, 6);
    const int code = type * 10 + look;
    auto& factory = BlockFactory::getInstance();
    BlockPtr piece = !byWeight ? factory.getNewBlock(shapeId, code)
                     : random  ? factory.getNewBlockByRandom(code)
                               : factory.getNewBlockByWeight(code, score);

    const int columns = piece->getColumnCount(), rows = piece->getRowCount();
    const float scale = rules::trayPose(columns, rows, float(cellSize + cellGap)).scale;
    piece->homePosition = trayHomePosition(s, columns, rows);
    piece->setPosition(piece->homePosition);
    piece->setScale(0.1f);
    piece->runAction(
        pf::sequence(pf::scaleTo(POP_TIME, scale * POP_OVERSHOOT), pf::scaleTo(POP_TIME, scale)));
    piece->setName("preBlock" + std::to_string(s));
    boardLayer->addChild(piece, TRAY_Z);
    piece->slot = s;
    trayBlocks[s] = piece.get();
    piece->changeBlockColor(look);
    piece->setDistance(static_cast<float>(cellSize + cellGap));
    piece->setUScale(cellScale);
    piece->scene = this;

    auto companion = [&](int companionCode) {
        BlockPtr b = factory.getNewBlock(piece->shapeId, companionCode);
        b->setVisible(false);
        b->setOpacity(COMPANION_OPACITY);
        b->setDistance(static_cast<float>(cellSize + cellGap));
        b->setUScale(previewScale);
        b->scene = this;
        b->slot = s;
        b->setPosition(trayAnchors[s] + COMPANION_OFFSET);
        boardLayer->addChild(b);
        return b.get();
    };
    trayPreviews[s] = companion(type * 10 + UBlock::LOOK_PREVIEW);
    trayGhosts[s] = companion(UBlock::LOOK_GHOST);
}

void PlayScene::flushPreBlocks(bool random, bool /*assist*/) {
    do {
        for (int s = 0; s < TRAY_SLOTS; ++s)
            buildSlot(s, 0, true, random);
    } while (trayBlocks[0] && trayBlocks[1] && trayBlocks[2] &&
             !rules::isDealShown(trayBlocks[0]->shapeId, trayBlocks[1]->shapeId, trayBlocks[2]->shapeId));
    scheduleOnce([this] { checkPreBlock(); }, CHECK_AFTER_DEAL, "checkPreBlock");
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
        Block* piece = trayBlocks[s];
        if (!piece || !trayPreviews[s]) continue;
        ++fit.pieces;
        trayPreviews[s]->setVisible(false);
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
        if (!trayBlocks[s] || !trayGhosts[s]) continue;
        trayGhosts[s]->stopAllActions();
        trayGhosts[s]->stopAllBlockActions();
        trayGhosts[s]->setVisible(false);
    }
    hintBlocked = true;
    saveGameData();
}
