#pragma once
// The game's state as plain data: a cell code per board cell, the piece in each tray slot and the
// held slot. The play screen's writer changes it and the nodes that show it together; everything
// that asks about the game (fit tests, searches, the dump, a saved game) reads it here.

#include "board/rules/bitboard.hpp"
#include "board/rules/tray_rules.hpp"

#include <array>

namespace rules {

inline constexpr int kEmptyCell = -1; // no cell (a restored cell may carry code 0)
inline constexpr int kNoShape = -1;   // an empty slot
inline constexpr int kNoSlot = -1;    // nothing held

constexpr int wrapIndex(int i) {
    return (i % kBoardSize + kBoardSize) % kBoardSize;
}

struct SlotModel {
    int shapeId = kNoShape;
    int code = 0; // 10 x type + look, as the piece was dealt
    constexpr bool filled() const { return shapeId != kNoShape; }
};

using CellCodes = std::array<std::array<int, kBoardSize>, kBoardSize>;

constexpr CellCodes emptyCells() {
    CellCodes cells{};
    for (auto& row : cells)
        row.fill(kEmptyCell);
    return cells;
}

struct PlayModel {
    // [row][column]: the settled cell's code (10 x type + look), kEmptyCell where there is none.
    CellCodes cells = emptyCells();
    std::array<SlotModel, kTraySlots> slots{};
    int heldSlot = kNoSlot;

    constexpr bool occupied(int row, int column) const {
        return onBoard(row, column) && cells[row][column] != kEmptyCell;
    }
    constexpr Bitboard bits() const {
        Bitboard out = 0;
        for (int r = 0; r < kBoardSize; ++r)
            for (int c = 0; c < kBoardSize; ++c)
                if (cells[r][c] != kEmptyCell) out |= cellBit(r, c);
        return out;
    }
    constexpr bool trayEmpty() const {
        for (const SlotModel& s : slots)
            if (s.filled()) return false;
        return true;
    }
};

// Where the cell at (row, column) lands when the board moves by (dRows, dColumns), wrapping
// around the edges.
constexpr MapCell offsetCell(int row, int column, int dRows, int dColumns) {
    return {wrapIndex(column + dColumns), wrapIndex(row + dRows)};
}

} // namespace rules
