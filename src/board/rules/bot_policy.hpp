#pragma once
// A simple player's move: of every fitting placement of the tray's pieces, the one that clears the
// most lines, then leaves the fewest holes (empty cells closed in on all four sides by pieces or
// the board's edge), then touches the most pieces and edges; ties go to the lowest slot, row and
// column. The move names the cell the piece's origin lands on, as a drag of that slot does.

#include "board/rules/bitboard.hpp"

#include <array>
#include <optional>

namespace rules {

struct BotMove {
    int slot = 0;
    int row = 0;    // origin cell, row 0 at the top
    int column = 0; // origin cell, column 0 at the left
    friend constexpr bool operator==(const BotMove&, const BotMove&) = default;
};

inline constexpr Bitboard kRow7 = kRow0 << 56;

// Empty cells of a board none of whose four neighbours is an empty board cell.
constexpr Bitboard enclosedHoles(Bitboard board) {
    const Bitboard left = kColumn0 | ((board & ~kColumn7) << 1);
    const Bitboard right = kColumn7 | ((board & ~kColumn0) >> 1);
    const Bitboard up = kRow0 | (board << 8);
    const Bitboard down = kRow7 | (board >> 8);
    return ~board & left & right & up & down;
}

// Sides of the cells of `piece` that touch a cell of `board` or the board's edge.
constexpr int contactSides(Bitboard board, Bitboard piece) {
    return cellCount(piece & (kColumn0 | ((board & ~kColumn7) << 1))) +
           cellCount(piece & (kColumn7 | ((board & ~kColumn0) >> 1))) +
           cellCount(piece & (kRow0 | (board << 8))) + cellCount(piece & (kRow7 | (board >> 8)));
}

// The move for a tray of shape ids (-1, or anything not a shape, for an empty slot); none when no
// piece fits anywhere.
constexpr std::optional<BotMove> chooseBotMove(Bitboard board, const std::array<int, 3>& tray) {
    std::optional<BotMove> best;
    int bestLines = -1, bestHoles = 0, bestContact = 0;
    for (int slot = 0; slot < static_cast<int>(tray.size()); ++slot) {
        const int shape = tray[slot];
        if (!isShapeId(shape)) continue;
        for (Bitboard origins = fittingOrigins(board, shape); origins; origins &= origins - 1) {
            const int origin = std::countr_zero(origins);
            const Bitboard piece = kOriginMasks[shape][origin];
            const Bitboard placed = board | piece;
            const Lines lines = completeLines(placed);
            const int count = lines.count();
            if (count < bestLines) continue;
            const int holes = cellCount(enclosedHoles(placed & ~lines.cells));
            if (count == bestLines && holes > bestHoles) continue;
            const int contact = contactSides(board, piece);
            if (count == bestLines && holes == bestHoles && contact <= bestContact) continue;
            best = BotMove{slot, origin / kBoardSize, origin % kBoardSize};
            bestLines = count;
            bestHoles = holes;
            bestContact = contact;
        }
    }
    return best;
}

} // namespace rules
