#pragma once
// Where the board lies in world space, and the screen's pixel-space placement test replicated on
// plain numbers. The play screen drags pieces to arbitrary points; this is the rule it applies.
//
// A point maps to column trunc((x - left) / pitch) and row trunc((y - top) / -pitch), truncated
// toward zero; a piece fits with its origin at a point when the centre of each of its cells lies
// strictly inside the board and on an empty cell. For the catalogue shapes this is the grid-anchor
// test of bitboard.hpp at anchorForOrigin(mapped origin), with one exception: with the origin
// exactly on a grid line, every cell centre is on a grid line too, and a cell whose centre falls on
// the board's left or top edge is refused although its anchor cell is column 0 or row 0. At cell
// centres, where the screen searches for moves, the two tests always agree.

#include "board/rules/bitboard.hpp"

namespace rules {

inline constexpr float kCellPitch = 107.0f; // board cell edge in points; no gap between cells

struct BoardFrame {
    float left = 0; // outer left edge
    float top = 0;  // outer top edge
    float pitch = kCellPitch;
    float right = 0; // outer right edge (left + 8 pitches)
    float bottom = 0;

    // The frame of a board whose outer top-left corner is at (x, y).
    static constexpr BoardFrame fromTopLeft(float x, float y, float pitch = kCellPitch) {
        return {x, y, pitch, x + kBoardSize * pitch, y - kBoardSize * pitch};
    }
    constexpr float centreX(int column) const { return left + pitch / 2 + pitch * column; }
    constexpr float centreY(int row) const { return top - pitch / 2 - pitch * row; }
};

constexpr MapCell mapPosition(const BoardFrame& f, float x, float y) {
    return {static_cast<int>((x - f.left) / f.pitch), static_cast<int>((y - f.top) / -f.pitch)};
}

constexpr bool strictlyInside(const BoardFrame& f, float x, float y) {
    return x > f.left && x < f.right && y > f.bottom && y < f.top;
}

// The pixel-space test for a matrix shape whose cells sit at ((c - 2) * pitch, (4 - r) * pitch)
// from the origin at (x, y): all bounds first, then occupancy.
constexpr bool fitsAtPoint(Bitboard board, ShapeBits bits, const BoardFrame& f, float x, float y) {
    for (int r = 0; r < kShapeGrid; ++r)
        for (int c = 0; c < kShapeGrid; ++c) {
            if (!(bits & matrixBit(r, c))) continue;
            const float wx = (c - kOriginColumn) * f.pitch + x;
            const float wy = (kOriginRow - r) * f.pitch + y;
            if (!strictlyInside(f, wx, wy)) return false;
        }
    for (int r = 0; r < kShapeGrid; ++r)
        for (int c = 0; c < kShapeGrid; ++c) {
            if (!(bits & matrixBit(r, c))) continue;
            const MapCell m =
                mapPosition(f, (c - kOriginColumn) * f.pitch + x, (kOriginRow - r) * f.pitch + y);
            if (occupied(board, m.y, m.x)) return false;
        }
    return true;
}

} // namespace rules
