#pragma once
// What a play screen tells a scripted run, so `slot N`, `cell R C` and `dragpiece N R C` work on
// any screen that has a tray and a board: read from the screen, in world space. It lives with the
// board, the lowest room both the play screens and the desktop script runner see.

#include "platform/base/geometry.hpp"

#include <optional>

class PlayScene;

class PlayScreenProbe {
public:
    explicit PlayScreenProbe(const PlayScene& screen) : screen_(screen) {}
    // The running scene's, or nullopt when it is not a play screen.
    static std::optional<PlayScreenProbe> ofRunningScene();

    // World position of tray slot `slot` (the screen's own numbering); where a touch picks its
    // piece up. nullopt for a slot that does not exist.
    std::optional<pf::Vec2> slotWorldPosition(int slot) const;
    // World position of board cell (row, col): where a dragged piece's origin must be released
    // for the piece to land with its origin on that cell. nullopt off the board.
    std::optional<pf::Vec2> cellWorldPosition(int row, int col) const;
    // While a piece is being dragged, the world position of its origin (in the same terms as
    // cellWorldPosition); nullopt when nothing is held.
    std::optional<pf::Vec2> draggedPieceOrigin() const;

private:
    const PlayScene& screen_;
};
