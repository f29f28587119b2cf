#pragma once
// Tray rules that need no screen: which deals are shown, and where a piece sits in its slot.

#include "pieces/rules/shapes.hpp"

namespace rules {

inline constexpr int kTraySlots = 3;
inline constexpr int kBigSquareShape = 24;
inline constexpr float kTrayScale = 0.5f;
inline constexpr float kFiveBarTrayFactor = 0.8f; // five-long pieces would overflow their slot

// A deal of three is shown unless it holds two or more 3 x 3 squares or three equal shapes.
constexpr bool isDealShown(int a, int b, int c) {
    const int bigSquares = (a == kBigSquareShape) + (b == kBigSquareShape) + (c == kBigSquareShape);
    return bigSquares < 2 && !(a == b && b == c);
}

// Size of a tray piece relative to the board, and its origin's offset from the slot centre, for a
// piece of the given column and row counts. The origin is the bottom-centre matrix cell, so it goes
// down by half the scaled height to centre the piece; a piece of even width, whose middle lies half
// a cell left of its origin, moves half a scaled cell to the right.
struct TrayPose {
    float scale;
    float dx;
    float dy;
};

constexpr TrayPose trayPose(int columnCount, int rowCount, float pitch) {
    const float f = (columnCount == kShapeGrid || rowCount == kShapeGrid) ? kFiveBarTrayFactor : 1.0f;
    const float unit = 0.5f * f * kTrayScale * pitch;
    return {f * kTrayScale, -unit * static_cast<float>(columnCount % 2 - 1),
            -unit * static_cast<float>(rowCount - 1)};
}

} // namespace rules
