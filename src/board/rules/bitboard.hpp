#pragma once
// The 8 x 8 board as a 64-bit occupancy word: bit (row * 8 + column), row 0 at the top, column 0
// at the left. Placement masks, the fit test at a grid anchor and complete-line detection.
//
// A shape's matrix cell (r, c) lands on board cell (row0 + r, col0 + c); the anchor (row0, col0)
// of a piece whose origin (matrix cell (4, 2)) sits on board cell (row, column) is
// (row - 4, column - 2). Every catalogue shape has a cell in its origin row and origin column, so
// each of its placements has the origin on the board and the 64 origin cells list them all.

#include "pieces/rules/shapes.hpp"

#include <array>
#include <bit>
#include <cstdint>

namespace rules {

using Bitboard = std::uint64_t;

inline constexpr int kBoardSize = 8;
inline constexpr int kBoardCells = kBoardSize * kBoardSize;
inline constexpr Bitboard kFullBoard = ~Bitboard{0};
inline constexpr Bitboard kColumn0 = 0x0101010101010101ull;
inline constexpr Bitboard kColumn7 = kColumn0 << 7;
inline constexpr Bitboard kRow0 = 0xFFull;

constexpr bool onBoard(int row, int column) {
    return row >= 0 && row < kBoardSize && column >= 0 && column < kBoardSize;
}
constexpr Bitboard cellBit(int row, int column) {
    return Bitboard{1} << (row * kBoardSize + column);
}
constexpr bool occupied(Bitboard board, int row, int column) {
    return (board & cellBit(row, column)) != 0;
}

// A board cell coordinate: x the column, y the row.
struct MapCell {
    int x;
    int y;
};

struct Anchor {
    int row;
    int column;
};
constexpr Anchor anchorForOrigin(int row, int column) {
    return {row - kOriginRow, column - kOriginColumn};
}

// The board cells a matrix shape covers at an anchor; false when one of them is off the board.
constexpr bool placementMask(ShapeBits bits, Anchor at, Bitboard& mask) {
    mask = 0;
    for (int r = 0; r < kShapeGrid; ++r)
        for (int c = 0; c < kShapeGrid; ++c) {
            if (!(bits & matrixBit(r, c))) continue;
            if (!onBoard(at.row + r, at.column + c)) return false;
            mask |= cellBit(at.row + r, at.column + c);
        }
    return true;
}

constexpr bool fitsAt(Bitboard board, ShapeBits bits, Anchor at) {
    Bitboard mask = 0;
    return placementMask(bits, at, mask) && (board & mask) == 0;
}

// Per catalogue shape, the mask of each origin cell (index row * 8 + column), 0 where the shape
// would leave the board.
inline constexpr auto kOriginMasks = [] {
    std::array<std::array<Bitboard, kBoardCells>, kShapeCount> table{};
    for (int s = 0; s < kShapeCount; ++s)
        for (int i = 0; i < kBoardCells; ++i) {
            Bitboard mask = 0;
            if (placementMask(kShapeBits[s], anchorForOrigin(i / kBoardSize, i % kBoardSize), mask))
                table[s][i] = mask;
        }
    return table;
}();

// A catalogue shape with its origin on board cell (row, column).
constexpr bool shapeFitsAtOrigin(Bitboard board, int shape, int row, int column) {
    const Bitboard mask = kOriginMasks[shape][row * kBoardSize + column];
    return mask != 0 && (board & mask) == 0;
}

// Per catalogue shape, only the placements that stay on the board, packed: a random player or a
// move search walks these instead of 64 origins with holes.
struct ShapePlacements {
    std::array<Bitboard, kBoardCells> masks{};
    std::array<std::uint8_t, kBoardCells> origins{}; // origin cell, row * 8 + column
    int count = 0;
};

inline constexpr auto kPlacements = [] {
    std::array<ShapePlacements, kShapeCount> table{};
    for (int s = 0; s < kShapeCount; ++s)
        for (int i = 0; i < kBoardCells; ++i)
            if (const Bitboard mask = kOriginMasks[s][i]) {
                table[s].masks[table[s].count] = mask;
                table[s].origins[table[s].count] = static_cast<std::uint8_t>(i);
                ++table[s].count;
            }
    return table;
}();

// Writes the mask of every placement of `shape` that fits into `out` (room for 64) and answers how
// many there are, in origin order.
constexpr int fittingPlacements(Bitboard board, int shape, Bitboard* out) {
    const ShapePlacements& p = kPlacements[shape];
    int n = 0;
    for (int i = 0; i < p.count; ++i) {
        out[n] = p.masks[i];
        n += (board & p.masks[i]) == 0; // branch-free: the write is kept only when it fits
    }
    return n;
}

// Per catalogue shape, each cell as a shift of the board that brings it onto the origin's bit (one
// of the two amounts is 0), and the origins at which the whole shape stays on the board. With every
// cell on the board no bit wraps across a row edge, so the shifts answer a placement exactly.
struct ShapeShifts {
    std::array<std::uint8_t, kShapeGrid * kShapeGrid> right{};
    std::array<std::uint8_t, kShapeGrid * kShapeGrid> left{};
    int cells = 0;
    Bitboard onBoard = 0;
};

inline constexpr auto kShapeShifts = [] {
    std::array<ShapeShifts, kShapeCount> table{};
    for (int s = 0; s < kShapeCount; ++s) {
        ShapeShifts& t = table[s];
        for (int r = 0; r < kShapeGrid; ++r)
            for (int c = 0; c < kShapeGrid; ++c) {
                if (!(kShapeBits[s] & matrixBit(r, c))) continue;
                const int offset = (r - kOriginRow) * kBoardSize + (c - kOriginColumn);
                t.right[t.cells] = static_cast<std::uint8_t>(offset > 0 ? offset : 0);
                t.left[t.cells] = static_cast<std::uint8_t>(offset < 0 ? -offset : 0);
                ++t.cells;
            }
        for (int i = 0; i < kBoardCells; ++i)
            if (kOriginMasks[s][i]) t.onBoard |= Bitboard{1} << i;
    }
    return table;
}();

// Origin cells (bit row * 8 + column) at which a catalogue shape fits: one shift and mask per cell
// of the shape for the whole board at once.
constexpr Bitboard fittingOrigins(Bitboard board, int shape) {
    const ShapeShifts& t = kShapeShifts[shape];
    const Bitboard empty = ~board;
    Bitboard origins = t.onBoard;
    for (int i = 0; i < t.cells; ++i)
        origins &= (empty >> t.right[i]) << t.left[i];
    return origins;
}

constexpr bool fitsAnywhere(Bitboard board, int shape) {
    return fittingOrigins(board, shape) != 0;
}

// Set cells of a board, without the library call a plain popcount becomes on a baseline x86-64.
constexpr int cellCount(Bitboard bits) {
    bits -= (bits >> 1) & 0x5555555555555555ull;
    bits = (bits & 0x3333333333333333ull) + ((bits >> 2) & 0x3333333333333333ull);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((bits * 0x0101010101010101ull) >> 56);
}

// Per byte value and n, the position of its n-th set bit (8 where it has no n-th).
inline constexpr auto kNthBitOfByte = [] {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int byte = 0; byte < 256; ++byte) {
        int n = 0;
        for (auto& position : table[byte])
            position = 8;
        for (int bit = 0; bit < 8; ++bit)
            if (byte >> bit & 1) table[byte][n++] = static_cast<std::uint8_t>(bit);
    }
    return table;
}();

// The index of the n-th set bit (from 0, lowest first), 64 when there are not that many: per-byte
// counts and their running sums find the byte, a table the bit, with no loop.
constexpr int nthCell(Bitboard bits, int n) {
    if (n < 0 || n >= kBoardCells) return kBoardCells;
    constexpr Bitboard ones = 0x0101010101010101ull, highs = ones << 7;
    Bitboard counts = bits - ((bits >> 1) & 0x5555555555555555ull);
    counts = (counts & 0x3333333333333333ull) + ((counts >> 2) & 0x3333333333333333ull);
    counts = (counts + (counts >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    const Bitboard running = counts * ones; // byte k: set bits in bytes 0..k
    // High bit of byte k set where the running sum passes n; the first such byte holds the bit.
    const Bitboard passed = ((running | highs) - ones * static_cast<Bitboard>(n + 1)) & highs;
    if (passed == 0) return kBoardCells;
    const int byte = std::countr_zero(passed) >> 3;
    const int before = static_cast<int>(((running << 8) >> (byte * 8)) & 0xFF);
    return byte * 8 + kNthBitOfByte[(bits >> (byte * 8)) & 0xFF][(n - before) & 7];
}

// The complete rows and columns of a board. A cell at a crossing belongs to both lines but is
// one cell of `cells`.
struct Lines {
    std::uint8_t rows = 0;    // bit r: row r is complete
    std::uint8_t columns = 0; // bit c: column c is complete
    Bitboard cells = 0;       // every cell of every complete line
    constexpr int count() const { return cellCount(rows | Bitboard{columns} << 8); }
};

constexpr Lines completeLines(Bitboard board) {
    // Rows: fold each row's eight bits onto its column 0. Bits that fold across into the next row
    // only ever reach columns 1..7 of the result, which the last mask drops.
    Bitboard r = board;
    r &= r >> 1;
    r &= r >> 2;
    r &= r >> 4;
    r &= kColumn0;
    // Columns: fold the eight rows onto row 0.
    Bitboard c = board;
    c &= c >> 32;
    c &= c >> 16;
    c &= c >> 8;
    c &= kRow0;

    Lines lines;
    // Gather bit 8k into bit 56 + k; the partial products never overlap, so nothing carries.
    lines.rows = static_cast<std::uint8_t>((r * 0x0102040810204080ull) >> 56);
    lines.columns = static_cast<std::uint8_t>(c);
    lines.cells = (r * kRow0) | (c * kColumn0);
    return lines;
}

constexpr Bitboard clearLines(Bitboard board) {
    return board & ~completeLines(board).cells;
}

} // namespace rules
