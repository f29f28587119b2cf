#pragma once
// The move mode's board shift: every cell moves one step in a direction, wrapping around the
// edges, so the board is a torus and no two cells ever collide.

#include "board/rules/bitboard.hpp"
#include "board/rules/play_model.hpp"
#include "platform/rules/draw.hpp"

#include <array>
#include <span>

namespace rules {

// The shift direction, as stored under "currentDirection". Rows grow downward.
enum Direction : int {
    DirectionNone = 0,
    DirectionUp = 1,
    DirectionLeft = 2,
    DirectionDown = 3,
    DirectionRight = 4,
    DirectionUpLeft = 5,
    DirectionUpRight = 6,
    DirectionDownLeft = 7,
    DirectionDownRight = 8,
};

struct DirectionStep {
    int row;
    int column;
};

// Row and column change per direction; anything outside 1..8 (a stored value gone bad) moves
// nothing.
constexpr DirectionStep directionStep(int d) {
    constexpr DirectionStep steps[] = {{0, 0},   {-1, 0}, {0, -1}, {1, 0}, {0, 1},
                                       {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    return d >= 0 && d <= 8 ? steps[d] : DirectionStep{0, 0};
}

// Where the cell at (row, column) goes.
constexpr MapCell shiftedCell(int row, int column, int d) {
    const DirectionStep s = directionStep(d);
    return offsetCell(row, column, s.row, s.column);
}

constexpr Bitboard shiftBoard(Bitboard board, int d) {
    const DirectionStep s = directionStep(d);
    // A row step rotates whole bytes: the top row wraps to the bottom and back.
    if (s.row < 0) board = std::rotr(board, kBoardSize);
    if (s.row > 0) board = std::rotl(board, kBoardSize);
    // A column step moves each byte's bits, column 7 wrapping to 0 (right) or 0 to 7 (left).
    if (s.column > 0) board = ((board << 1) & ~kColumn0) | ((board >> 7) & kColumn0);
    if (s.column < 0) board = ((board >> 1) & ~kColumn7) | ((board << 7) & kColumn7);
    return board;
}

// How a direction shows on screen (screen y grows upward, rows downward).
struct DirectionLook {
    float arrowRotation; // degrees, clockwise; the arrow picture points right at 0
    float arrowStartX;   // where an arrow starts its slide, off its cell's centre (points)
    float arrowStartY;
    float entryX; // where a moving cell jumps before it slides in, off its new centre, in cells
    float entryY;
};

// Anything outside 1..8 shows nothing and moves nothing.
constexpr DirectionLook directionLook(int d) {
    constexpr float A = 20;   // the arrow's start, against the motion, on each moving axis
    constexpr float H = 0.5f; // a vertical entry is half a cell away, a horizontal one a whole cell
    constexpr DirectionLook looks[] = {
        {0, 0, 0, 0, 0},       {-90, 0, -A, 0, -H}, {-180, A, 0, 1, 0},
        {-270, 0, A, 0, H},    {0, -A, 0, -1, 0},   {-135, A, -A, 1, -H},
        {-45, -A, -A, -1, -H}, {-225, A, A, 1, H},  {-315, -A, A, -1, H},
    };
    return d >= 0 && d <= 8 ? looks[d] : looks[0];
}

// A per-cell value grid (data codes, 0 for empty), index row * 8 + column.
using CellGrid = std::array<int, kBoardCells>;

constexpr CellGrid shiftGrid(const CellGrid& grid, int d) {
    CellGrid out{};
    for (int r = 0; r < kBoardSize; ++r)
        for (int c = 0; c < kBoardSize; ++c) {
            const MapCell to = shiftedCell(r, c, d);
            out[to.y * kBoardSize + to.x] = grid[r * kBoardSize + c];
        }
    return out;
}

// The candidates a move-mode game draws from, in the order the screen lists them.
inline constexpr std::array<int, 8> kDirectionList = {DirectionUp,       DirectionLeft,     DirectionDown,
                                                      DirectionRight,    DirectionUpLeft,   DirectionUpRight,
                                                      DirectionDownLeft, DirectionDownRight};

// The next shift's direction: a uniform pick from the candidates, the same one possibly. The
// tutorial always shifts right, but still draws, so a seeded replay stays in step either way.
template <class Engine> int drawDirection(Engine& engine, std::span<const int> candidates, bool tutorial) {
    if (candidates.empty()) return DirectionNone;
    const int d =
        candidates[static_cast<std::size_t>(pf::drawInt(engine, 0, static_cast<int>(candidates.size()) - 1))];
    return tutorial ? DirectionRight : d;
}

} // namespace rules
