#pragma once
// The looks of the board's cells: the complete lines lit in a piece's colour while the others show
// their own, every cell back to its own, and the grey of a lost game.

#include "board/state_writer.hpp"
#include "pieces/block.hpp"

namespace board_looks {

// Every complete line of `grid` takes `highlightCode` (10 x type + look); every other cell its own.
void highlightLines(const StateWriter::Grid& grid, int highlightCode);
// The type a piece lights lines in: its last cell's (1 without one).
int highlightType(const Block* piece);
// Every cell its own look again.
void restore(const StateWriter::Grid& grid);
// Every cell tints grey, each within a random time up to 1.5 s.
void grey(const StateWriter::Grid& grid);

} // namespace board_looks
