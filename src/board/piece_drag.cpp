#include "board/piece_drag.hpp"

#include "board/board_geometry.hpp"
#include "board/rules/tray_rules.hpp"
#include "board/tunables.hpp"
#include "effects/sound_manager.hpp"
#include "pieces/ublock.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/director.hpp"

namespace {
constexpr const char* RETURN_SOUND = "res/sound/Block_Misplacing_Sound.mp3";
constexpr float PITCH = BoardGeometry::PITCH_PX;
} // namespace

void PieceDrag::listen(pf::Node* owner, pf::TouchListener listener) {
    if (listener_) return;
    listener_ = pf::Director::instance().touches().add(owner, std::move(listener));
}

int PieceDrag::pick(const StateWriter::Slots& pieces, pf::Vec2 p) {
    const float half = tunables::HIT_PX / 2;
    // The square is centred half a tray cell above the origin, on the middle of a one-row piece.
    const float lift = rules::kTrayScale * UBlock::SIZE;
    for (int s = 0; s < rules::kTraySlots; ++s) {
        const Block* piece = pieces[s];
        if (!piece) continue;
        const pf::Vec2 w = piece->worldPosition();
        if (pf::Rect{w.x - half, w.y + lift - half, tunables::HIT_PX, tunables::HIT_PX}.containsPoint(p))
            return s;
    }
    return rules::kNoSlot;
}

void PieceDrag::lift(Block& piece) {
    piece.stopAllActions();
    piece.stopAllBlockActions();
    piece.setUScale(tunables::PREVIEW_SCALE); // the size of a freshly dropped board cell
    if (!piece.gray) piece.changeBlockColor(UBlock::LOOK_COMPLETE); // a piece that fits shows it
    piece.setDistance(PITCH);
    piece.setLocalZOrder(tunables::HELD_Z);
    piece.runAction(pf::scaleTo(tunables::LIFT_S, tunables::HELD_SCALE));
    piece.lifted = true;
    piece.setPositionY(piece.position().y + tunables::LIFT_PX);
}

void PieceDrag::showPreview(Block* preview, std::optional<pf::Vec2> at) {
    if (!preview) return;
    if (!at) preview->stopAllActions();
    if (at) preview->setPosition(*at);
    preview->setOpacity(tunables::COMPANION_OPACITY);
    preview->setVisible(at.has_value());
}

void PieceDrag::sendHome(Block& piece, pf::Vec2 home, std::function<int()> look) {
    piece.setScale(rules::trayPose(piece.getColumnCount(), piece.getRowCount(), PITCH).scale);
    piece.setLocalZOrder(0);
    piece.stopAllActions();
    Block* p = &piece;
    pf::Action* back = piece.runAction(
        pf::sequence(pf::moveTo(tunables::RETURN_S, home), pf::call([p, look = std::move(look)] {
                         p->setUScale(tunables::TRAY_CELL_SCALE);
                         if (!p->gray) p->changeBlockColor(look());
                         p->setDistance(PITCH);
                     })));
    if (back) back->setTag(RETURN_TAG);
    SoundManager::getInstance().playEffect(RETURN_SOUND);
    piece.lifted = false;
}
