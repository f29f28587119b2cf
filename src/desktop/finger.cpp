#include "desktop/finger.hpp"

#include "board/script_probe.hpp"
#include "desktop/script_runner.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/find_node.hpp"

namespace desktop {
namespace {

constexpr float AIM_TOLERANCE = 0.5f; // world units

pf::TouchDispatcher& touches() {
    return pf::Director::instance().touches();
}

} // namespace

pf::Node* visibleNamedNode(const std::string& name) {
    pf::Director& director = pf::Director::instance();
    if (pf::Node* node = pf::findNode(&director.overlay(), name, true)) return node;
    return pf::findNode(director.runningScene(), name, true);
}

bool tapNamedNode(const std::string& name, pf::Node* root) {
    pf::Node* node = root ? pf::findNode(root, name, true) : visibleNamedNode(name);
    if (!node) return false;
    const pf::Rect box = node->worldBoundingBox();
    const pf::Vec2 centre =
        box.size.width > 0 || box.size.height > 0 ? pf::Vec2{box.midX(), box.midY()} : node->worldPosition();
    touches().began(0, centre);
    touches().ended(0, centre);
    return true;
}

DragResult dragPiece(Session& session, const PlayScreenProbe& probe, int slot, int row, int col) {
    const auto from = probe.slotWorldPosition(slot);
    if (!from) return DragResult::NoSlot;
    const auto cell = probe.cellWorldPosition(row, col);
    if (!cell) return DragResult::NoCell;

    pf::Vec2 finger = *from;
    touches().began(0, finger);
    session.frame();
    if (!probe.draggedPieceOrigin()) {
        touches().ended(0, finger);
        return DragResult::NoPiece;
    }
    for (int i = 0; i < DRAG_FRAMES; ++i) {
        const auto origin = probe.draggedPieceOrigin();
        if (!origin) break;
        const pf::Vec2 target = finger + (*cell - *origin);
        finger = finger + (target - finger) * (1.0f / float(DRAG_FRAMES - i));
        touches().moved(0, finger);
        session.frame();
    }
    for (int i = 0; i < SETTLE_FRAMES; ++i) {
        const auto origin = probe.draggedPieceOrigin();
        if (!origin || (*cell - *origin).length() <= AIM_TOLERANCE) break;
        finger += *cell - *origin;
        touches().moved(0, finger);
        session.frame();
    }
    touches().ended(0, finger);
    return DragResult::Released;
}

} // namespace desktop
