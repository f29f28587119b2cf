#pragma once
// The catalogue of the 31 piece shapes, their rotation successors and the geometry derived from
// them, as compile-time tables. No platform include: the rules library tests and benchmarks alone.
//
// A shape is a 5 x 5 matrix, row 0 at the top. Each row below is written as the five matrix cells
// left to right, so 0b01100 is "01100": cells in columns 1 and 2. Shapes are drawn upward from the
// bottom row; a piece's origin is the centre of matrix cell (4, 2).

#include <array>
#include <cstdint>

namespace rules {

inline constexpr int kShapeCount = 31;
inline constexpr int kShapeGrid = 5;
inline constexpr int kOriginRow = 4;
inline constexpr int kOriginColumn = 2;

// The 25 cells of a matrix as bits: bit (row * 5 + column).
using ShapeBits = std::uint32_t;

inline constexpr std::uint8_t kShapeRows[kShapeCount][kShapeGrid] = {
    {0b00000, 0b00000, 0b00000, 0b00000, 0b00100}, // 0  single cell
    {0b00000, 0b00000, 0b00000, 0b00000, 0b01100}, // 1  domino, lying
    {0b00000, 0b00000, 0b00000, 0b00100, 0b00100}, // 2  domino, standing
    {0b00000, 0b00000, 0b00100, 0b00100, 0b00100}, // 3  three-bar, standing
    {0b00000, 0b00000, 0b00000, 0b00000, 0b01110}, // 4  three-bar, lying
    {0b00000, 0b00000, 0b00000, 0b00100, 0b01100}, // 5  small corners 5..8
    {0b00000, 0b00000, 0b00000, 0b01100, 0b00100}, // 6
    {0b00000, 0b00000, 0b00000, 0b01100, 0b01000}, // 7
    {0b00000, 0b00000, 0b00000, 0b01000, 0b01100}, // 8
    {0b00000, 0b00000, 0b00000, 0b01100, 0b01100}, // 9  2 x 2 square
    {0b00000, 0b00000, 0b01100, 0b01000, 0b01000}, // 10 four-cell L shapes 10..13
    {0b00000, 0b00000, 0b01100, 0b00100, 0b00100}, // 11
    {0b00000, 0b00000, 0b00000, 0b01000, 0b01110}, // 12
    {0b00000, 0b00000, 0b00100, 0b00100, 0b01100}, // 13
    {0b00000, 0b00000, 0b00000, 0b00000, 0b11110}, // 14 four-bar, lying
    {0b00000, 0b00000, 0b00100, 0b01100, 0b01000}, // 15 S and Z shapes 15..18
    {0b00000, 0b00000, 0b01000, 0b01100, 0b00100}, // 16
    {0b00000, 0b00000, 0b00000, 0b00110, 0b01100}, // 17
    {0b00000, 0b00000, 0b00000, 0b01100, 0b00110}, // 18
    {0b00000, 0b00100, 0b00100, 0b00100, 0b00100}, // 19 four-bar, standing
    {0b00000, 0b00000, 0b01000, 0b01100, 0b01000}, // 20 T shapes 20..23
    {0b00000, 0b00000, 0b00100, 0b01100, 0b00100}, // 21
    {0b00000, 0b00000, 0b00000, 0b01110, 0b00100}, // 22
    {0b00000, 0b00000, 0b00000, 0b00100, 0b01110}, // 23
    {0b00000, 0b00000, 0b01110, 0b01110, 0b01110}, // 24 3 x 3 square
    {0b00000, 0b00000, 0b01110, 0b01000, 0b01000}, // 25 large corners 25..28
    {0b00000, 0b00000, 0b01110, 0b00010, 0b00010}, // 26
    {0b00000, 0b00000, 0b00010, 0b00010, 0b01110}, // 27
    {0b00000, 0b00000, 0b01000, 0b01000, 0b01110}, // 28
    {0b00100, 0b00100, 0b00100, 0b00100, 0b00100}, // 29 five-bar, standing
    {0b00000, 0b00000, 0b00000, 0b00000, 0b11111}, // 30 five-bar, lying
};

// The shape a piece turns into when rotated: a fixed table, not a geometric rotation.
inline constexpr std::array<int, kShapeCount> kNextShape = {
    0,  2,  1,  4,  3,  6,  7,  8,  5,  9,  11, 12, 13, 10, 19, 16,
    17, 18, 15, 14, 21, 22, 23, 20, 24, 26, 27, 28, 25, 30, 29,
};

constexpr bool isShapeId(int shape) {
    return shape >= 0 && shape < kShapeCount;
}

// 1 where the catalogue shape has a cell at matrix (row, column), else 0.
constexpr int shapeCell(int shape, int row, int column) {
    return (kShapeRows[shape][row] >> (kShapeGrid - 1 - column)) & 1;
}

constexpr ShapeBits matrixBit(int row, int column) {
    return ShapeBits{1} << (row * kShapeGrid + column);
}

constexpr ShapeBits shapeBits(int shape) {
    ShapeBits bits = 0;
    for (int r = 0; r < kShapeGrid; ++r)
        for (int c = 0; c < kShapeGrid; ++c)
            if (shapeCell(shape, r, c)) bits |= matrixBit(r, c);
    return bits;
}

// Extent of a set of matrix cells: the rows and columns it occupies.
struct ShapeExtent {
    int cells = 0;
    int minRow = kShapeGrid, maxRow = -1;
    int minColumn = kShapeGrid, maxColumn = -1;
    int rowCount = 0;    // grid rows holding at least one cell
    int columnCount = 0; // grid columns holding at least one cell
};

constexpr ShapeExtent extentOf(ShapeBits bits) {
    ShapeExtent e;
    bool rowUsed[kShapeGrid] = {};
    bool columnUsed[kShapeGrid] = {};
    for (int r = 0; r < kShapeGrid; ++r)
        for (int c = 0; c < kShapeGrid; ++c) {
            if (!(bits & matrixBit(r, c))) continue;
            ++e.cells;
            rowUsed[r] = columnUsed[c] = true;
            if (r < e.minRow) e.minRow = r;
            if (r > e.maxRow) e.maxRow = r;
            if (c < e.minColumn) e.minColumn = c;
            if (c > e.maxColumn) e.maxColumn = c;
        }
    for (int i = 0; i < kShapeGrid; ++i) {
        e.rowCount += rowUsed[i];
        e.columnCount += columnUsed[i];
    }
    return e;
}

inline constexpr auto kShapeBits = [] {
    std::array<ShapeBits, kShapeCount> bits{};
    for (int s = 0; s < kShapeCount; ++s)
        bits[s] = shapeBits(s);
    return bits;
}();

inline constexpr auto kShapeExtents = [] {
    std::array<ShapeExtent, kShapeCount> extents{};
    for (int s = 0; s < kShapeCount; ++s)
        extents[s] = extentOf(kShapeBits[s]);
    return extents;
}();

} // namespace rules
