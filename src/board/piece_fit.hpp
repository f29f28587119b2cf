#pragma once
// Whether a piece as the screen holds it (its cells as nodes) has room on a board of bits: with its
// origin on a cell, anywhere, or let go of at a point. A piece whose cells are still its catalogue shape
// takes the rules' precomputed answer; one whose cells differ (turned in the rotate mode) is tested from its
// own bits.

#include "board/rules/bitboard.hpp"
#include "board/rules/board_frame.hpp"
#include "pieces/block.hpp"

namespace piece_fit {

// False for no piece and an origin off the board.
bool atCell(rules::Bitboard board, const Block* piece, int row, int column);
bool anywhere(rules::Bitboard board, const Block* piece);
// Its origin let go of at `p` (world space), each cell mapped on its own; false for no piece.
bool atPoint(rules::Bitboard board, const Block* piece, const rules::BoardFrame& frame, pf::Vec2 p);

} // namespace piece_fit
