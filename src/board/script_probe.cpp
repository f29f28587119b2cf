#include "board/script_probe.hpp"

#include "board/play_scene.hpp"
#include "board/rules/tray_rules.hpp"
#include "platform/scene/director.hpp"

std::optional<PlayScreenProbe> PlayScreenProbe::ofRunningScene() {
    if (const auto* screen = dynamic_cast<const PlayScene*>(pf::Director::instance().runningScene()))
        return PlayScreenProbe(*screen);
    return std::nullopt;
}

std::optional<pf::Vec2> PlayScreenProbe::slotWorldPosition(int slot) const {
    if (slot < 0 || slot >= rules::kTraySlots) return std::nullopt;
    // Where the hit square of the slot's piece is centred; an empty slot answers its anchor.
    if (const Block* piece = screen_.trayBlocks()[slot])
        return piece->worldPosition() + pf::Vec2{0, rules::kTrayScale * UBlock::SIZE};
    return screen_.trayAnchors()[slot];
}

std::optional<pf::Vec2> PlayScreenProbe::cellWorldPosition(int row, int col) const {
    if (!rules::onBoard(row, col)) return std::nullopt;
    return screen_.cellCenters()[row][col];
}

std::optional<pf::Vec2> PlayScreenProbe::draggedPieceOrigin() const {
    const Block* held = screen_.holdBlock();
    if (!held) return std::nullopt;
    return held->position(); // the board layer's space is world space
}
