#pragma once
// The tray as the screen shows it: each slot's piece with its hidden drop preview and gray ghost
// waiting above the slot, a dealt piece's pop-in, and the graying of pieces that fit nowhere. The
// pieces themselves live in the state writer; this part builds, places and grays them.

#include "board/board_geometry.hpp"
#include "board/state_writer.hpp"
#include "pieces/block.hpp"
#include "platform/base/geometry.hpp"

#include <functional>
#include <vector>

class PlayScene;

class Tray {
public:
    static constexpr int SLOTS = rules::kTraySlots;

    // `owner` is what the pieces report to (null in a test of the tray alone).
    Tray(StateWriter& state, const BoardGeometry& geometry, PlayScene* owner)
        : state_(state), geometry_(geometry), owner_(owner) {}

    // A look digit for a piece, drawn from `looks` (the tray's own look when there are none).
    static int drawLook(const std::vector<int>& looks);
    // Where a slot's piece of these counts sits, in the board layer's space.
    pf::Vec2 home(int slot, int columnCount, int rowCount) const;
    // Where a slot's hidden preview and ghost wait (world space).
    pf::Vec2 companionHome(int slot) const;

    // `piece` (of colour code 10 x type + look) into the slot, popping in from a tenth of its size
    // past it and back; its preview and ghost hidden by the slot.
    void deal(int slot, BlockPtr piece, int look);
    // The slot's piece rebuilt in another shape at once (no pop-in), in its colour, at z-order 0,
    // with a new hidden preview and ghost. Nothing when the slot is empty.
    void reshape(int slot, int shapeId);

    struct Fit {
        int pieces = 0;  // tray pieces with their preview
        int fitting = 0; // of those, the ones with a place on the board
    };
    // Grays the pieces `fits` says have no place and hides every preview.
    Fit gray(const std::function<bool(const Block*)>& fits);
    // Stops every ghost's blink and hides it (this ends a hint).
    void hideGhosts();
    // While blocked no idle hint shows: from a pick or a revive's deal to the end of a touch.
    bool hintBlocked() const { return hintBlocked_; }
    void blockHint(bool on) { hintBlocked_ = on; }
    void endHint() {
        hideGhosts();
        hintBlocked_ = true;
    }

private:
    BlockPtr makeCompanion(int slot, int shapeId, int code) const;
    void placeNew(Block& piece, int slot) const;

    StateWriter& state_;
    const BoardGeometry& geometry_;
    PlayScene* owner_;
    bool hintBlocked_ = false;
};
