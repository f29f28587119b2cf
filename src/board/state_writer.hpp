#pragma once
// The one writer of the game's state. The model (rules/play_model.hpp) and the nodes that show it
// change together, through these operations only, and the nodes are owned here: no pointer to a
// cell or a piece outlives its place on the board or in the tray.
//
//   putCell     a settled cell node onto an empty board cell
//   takeCell    a cell off the board; the node is handed back (a clear bursts it, a restart drops it)
//   moveCells   every cell by an offset, wrapping around the edges
//   slideCells  the same, the nodes following on screen a moment later
//   fillSlot    a tray piece with its preview and ghost into a slot
//   emptySlot   a slot's three pieces out of the board layer
//   hold        the piece of a slot is the one under the finger
//   release     no piece is held
//   clear       every cell and every slot out

#include "board/rules/play_model.hpp"
#include "pieces/block.hpp"
#include "pieces/ublock.hpp"
#include "platform/scene/node.hpp"

#include <array>

class StateWriter {
public:
    static constexpr int STORAGE = 10; // the board's storage; rows and columns 0..7 are used
    using Grid = std::array<std::array<UBlock*, STORAGE>, STORAGE>;
    using Slots = std::array<Block*, rules::kTraySlots>;
    using Centres = std::array<std::array<pf::Vec2, STORAGE>, STORAGE>;

    // The node every cell and piece is a child of.
    void attach(pf::Node* layer) { layer_ = layer; }
    pf::Node* layer() const { return layer_; }

    const rules::PlayModel& model() const { return model_; }
    const Grid& board() const { return board_; }
    UBlock* cell(int row, int column) const {
        return rules::onBoard(row, column) ? board_[row][column] : nullptr;
    }
    const Slots& pieces() const { return pieces_; }
    const Slots& previews() const { return previews_; }
    const Slots& ghosts() const { return ghosts_; }
    // The held piece, or null.
    Block* held() const;

    // False, and nothing changes, when there is no layer or the cell is off the board or taken.
    // The cell is drawn over the rows above it.
    bool putCell(int row, int column, UBlockPtr cell);
    // Null when the cell is empty. The node stays in the layer.
    UBlockPtr takeCell(int row, int column);
    // Every cell lands (dRows, dColumns) away, wrapping, at once at its new centre.
    void moveCells(int dRows, int dColumns, const Centres& centres);
    // The same in the model at once, so that whatever reads it meanwhile (a save, a fit test) sees
    // every cell on its new square; each node rests `waitS` on its old one, jumps to `entry` off its
    // new centre and slides onto it in `slideS`. A cell taken off the board stops sliding.
    void slideCells(int dRows, int dColumns, const Centres& centres, pf::Vec2 entry, float waitS,
                    float slideS);
    static constexpr int SLIDE_TAG = 0x534c4944;
    // Empties the slot first. `code` is the piece's colour code (10 x type + look). The piece goes
    // into the layer at `pieceZ`, its companions at 0.
    void fillSlot(int slot, int code, BlockPtr piece, int pieceZ, BlockPtr preview, BlockPtr ghost);
    // A held piece of the slot is released.
    void emptySlot(int slot);
    // False when the slot is empty or another piece is held.
    bool hold(int slot);
    void release() { model_.heldSlot = rules::kNoSlot; }
    void clear();

private:
    // Every cell (dRows, dColumns) away, wrapping; `place` puts its node.
    template <class Place> void reseatCells(int dRows, int dColumns, Place place);
    template <class T> using Owned = std::array<std::shared_ptr<T>, rules::kTraySlots>;

    pf::Node* layer_ = nullptr;
    rules::PlayModel model_;
    std::array<std::array<UBlockPtr, rules::kBoardSize>, rules::kBoardSize> cells_{};
    Owned<Block> ownedPieces_, ownedPreviews_, ownedGhosts_;
    // Plain views of the owned nodes, kept in step with them.
    Grid board_{};
    Slots pieces_{}, previews_{}, ghosts_{};
};
