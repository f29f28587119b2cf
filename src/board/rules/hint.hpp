#pragma once
// The idle hint's search: of every placement of every tray piece, the one that completes the most
// rows plus columns. Only a strictly better count replaces the one found so far, so ties go to the
// lower slot, then the upper row, then the left column. A placement completing nothing is no hint.

#include "board/rules/bitboard.hpp"
#include "board/rules/tray_rules.hpp"

#include <array>

namespace rules {

struct HintMove {
    int slot = -1; // -1: no placement completes a line
    int row = 0;   // the board cell under the piece's origin
    int column = 0;
    int lines = 0;
    constexpr bool found() const { return slot >= 0; }
};

// Rows plus columns complete once `mask` is added to `board`.
constexpr int linesCompletedBy(Bitboard board, Bitboard mask) {
    return completeLines(board | mask).count();
}

// `shapes`: the catalogue shape in each slot, negative for an empty slot.
constexpr HintMove findHint(Bitboard board, const std::array<int, kTraySlots>& shapes) {
    HintMove best;
    for (int s = 0; s < kTraySlots; ++s) {
        if (!isShapeId(shapes[s])) continue;
        for (int i = 0; i < kBoardCells; ++i) {
            const Bitboard mask = kOriginMasks[shapes[s]][i];
            if (!mask || (board & mask)) continue;
            const int n = linesCompletedBy(board, mask);
            if (n > best.lines) best = {s, i / kBoardSize, i % kBoardSize, n};
        }
    }
    return best;
}

} // namespace rules
