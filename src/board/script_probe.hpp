#pragma once
// What a play screen tells a scripted run, so `slot N`, `cell R C` and `dragpiece N R C` work on
// any screen that has a tray and a board. A play screen derives from both pf::Scene and this;
// the driver finds it with dynamic_cast on the running scene. It lives with the board, the lowest
// room both the play screens and the desktop script runner see.

#include "platform/base/geometry.hpp"

#include <optional>

class PlayScreenProbe {
public:
    virtual ~PlayScreenProbe() = default;
    // World position of tray slot `slot` (the screen's own numbering); where a touch picks its
    // piece up. nullopt for a slot that does not exist.
    virtual std::optional<pf::Vec2> slotWorldPosition(int slot) const = 0;
    // World position of board cell (row, col): where a dragged piece's origin must be released
    // for the piece to land with its origin on that cell. nullopt off the board.
    virtual std::optional<pf::Vec2> cellWorldPosition(int row, int col) const = 0;
    // While a piece is being dragged, the world position of its origin (in the same terms as
    // cellWorldPosition); nullopt when nothing is held.
    virtual std::optional<pf::Vec2> draggedPieceOrigin() const = 0;
};
