#include "board/tray.hpp"

#include "board/rules/tray_rules.hpp"
#include "board/tunables.hpp"
#include "pieces/block_factory.hpp"
#include "pieces/ublock.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/actions.hpp"

#include <string>

namespace {
constexpr float PITCH = BoardGeometry::PITCH_PX;
} // namespace

int Tray::drawLook(const std::vector<int>& looks) {
    if (looks.empty()) return UBlock::LOOK_TRAY;
    return looks[pf::Random::intIn(0, static_cast<int>(looks.size()) - 1)];
}

pf::Vec2 Tray::home(int s, int columnCount, int rowCount) const {
    const pf::Vec2 anchor = geometry_.trayAnchors()[s];
    const pf::Node* layer = state_.layer();
    const pf::Vec2 p = layer ? layer->convertToNodeSpace(anchor) : anchor;
    const rules::TrayPose pose = rules::trayPose(columnCount, rowCount, PITCH);
    return {p.x + pose.dx, p.y + pose.dy};
}

pf::Vec2 Tray::companionHome(int s) const {
    return geometry_.trayAnchors()[s] + pf::Vec2{0, tunables::COMPANION_RISE_PX};
}

void Tray::placeNew(Block& piece, int s) const {
    piece.homePosition = home(s, piece.getColumnCount(), piece.getRowCount());
    piece.setPosition(piece.homePosition);
    piece.setName("preBlock" + std::to_string(s));
}

void Tray::deal(int s, BlockPtr piece, int look) {
    const int code = piece->colorCode;
    const float scale = rules::trayPose(piece->getColumnCount(), piece->getRowCount(), PITCH).scale;
    placeNew(*piece, s);
    piece->setScale(tunables::POP_START_SCALE);
    piece->runAction(pf::sequence(pf::scaleTo(tunables::POP_S, scale * tunables::POP_OVERSHOOT),
                                  pf::scaleTo(tunables::POP_S, scale)));
    piece->changeBlockColor(look);
    piece->setDistance(PITCH);
    piece->setUScale(tunables::TRAY_CELL_SCALE);
    piece->scene = owner_;

    const int type = code / 10;
    BlockPtr preview = makeCompanion(s, piece->shapeId, type * 10 + UBlock::LOOK_PREVIEW);
    BlockPtr ghost = makeCompanion(s, piece->shapeId, UBlock::LOOK_GHOST);
    state_.fillSlot(s, code, std::move(piece), tunables::TRAY_Z, std::move(preview), std::move(ghost));
}

BlockPtr Tray::makeCompanion(int s, int shapeId, int code) const {
    BlockPtr b = BlockFactory::getInstance().getNewBlock(shapeId, code);
    b->setVisible(false);
    b->setOpacity(tunables::COMPANION_OPACITY);
    b->setDistance(PITCH);
    b->setUScale(tunables::PREVIEW_SCALE);
    b->scene = owner_;
    b->setPosition(companionHome(s));
    return b;
}

void Tray::reshape(int s, int shapeId) {
    if (s < 0 || s >= SLOTS || !state_.layer()) return;
    const Block* old = state_.pieces()[s];
    if (!old) return;
    const int code = old->colorCode;
    const Block* oldPreview = state_.previews()[s];
    const int previewCode = oldPreview ? oldPreview->colorCode : code / 10 * 10 + UBlock::LOOK_PREVIEW;

    BlockPtr piece = BlockFactory::getInstance().getNewBlock(shapeId, code);
    placeNew(*piece, s);
    piece->setScale(rules::trayPose(piece->getColumnCount(), piece->getRowCount(), PITCH).scale);
    piece->setDistance(PITCH);
    piece->setUScale(tunables::TRAY_CELL_SCALE);
    piece->scene = owner_;
    BlockPtr preview = makeCompanion(s, shapeId, previewCode);
    BlockPtr ghost = makeCompanion(s, shapeId, UBlock::LOOK_GHOST);
    state_.fillSlot(s, code, std::move(piece), 0, std::move(preview), std::move(ghost));
}

Tray::Fit Tray::gray(const std::function<bool(const Block*)>& fits) {
    Fit fit;
    for (int s = 0; s < SLOTS; ++s) {
        Block* piece = state_.pieces()[s];
        Block* preview = state_.previews()[s];
        if (!piece || !preview) continue;
        ++fit.pieces;
        preview->setVisible(false);
        const bool placeable = fits(piece);
        piece->setGray(!placeable);
        fit.fitting += placeable;
    }
    return fit;
}

void Tray::hideGhosts() {
    for (int s = 0; s < SLOTS; ++s) {
        Block* ghost = state_.ghosts()[s];
        if (!state_.pieces()[s] || !ghost) continue;
        ghost->stopAllActions();
        ghost->stopAllBlockActions(); // the blink runs on the cells' pictures
        ghost->setVisible(false);
    }
}
