#pragma once
// The strict edges of the drag test, one table for the pure rule (tests/rules) and the play screen
// whose drag test uses it on its own board (tests/board): a cell centre on an edge is outside, one a hair
// inside is in, and a long piece fits only where all of it lies on the board.
//
// The cases need rows 0 to 4 and 7 of column 3, rows 5 and 7 and columns 5 to 7 empty; each test
// adds the cases of its own board (taken cells) beside them.

#include "board/rules/board_frame.hpp"

#include <vector>

namespace testing_support {

struct FitEdgeCase {
    const char* what;
    int shape;  // catalogue index: 0 single cell, 1 lying domino, 24 3 x 3, 29/30 standing/lying five-bar
    float x, y; // where the piece's origin is let go
    bool fits;
};

inline std::vector<FitEdgeCase> fitEdgeCases(const rules::BoardFrame& f) {
    constexpr float HAIR = 0.01f;
    const float midX = f.centreX(3), midY = f.centreY(5);
    return {
        {"on the left edge", 0, f.left, midY, false},
        {"a hair inside the left edge", 0, f.left + HAIR, midY, true},
        {"10 px left of the board, which maps to column 0", 0, f.left - 10, midY, false},
        {"on the right edge", 0, f.right, midY, false},
        {"a hair inside the right edge", 0, f.right - HAIR, midY, true},
        {"on the top edge", 0, midX, f.top, false},
        {"a hair inside the top edge", 0, midX, f.top - HAIR, true},
        {"on the bottom edge", 0, midX, f.bottom, false},
        {"a hair inside the bottom edge", 0, midX, f.bottom + HAIR, true},
        {"lying five-bar over column 2 covers 0..4", 30, f.centreX(2), midY, true},
        {"lying five-bar over column 1 needs column -1", 30, f.centreX(1), midY, false},
        {"lying five-bar over column 5 covers 3..7", 30, f.centreX(5), midY, true},
        {"lying five-bar over column 6 needs column 8", 30, f.centreX(6), midY, false},
        {"standing five-bar with its top in row 0", 29, midX, f.centreY(4), true},
        {"standing five-bar one row higher", 29, midX, f.centreY(3), false},
        {"3 x 3 square in the bottom-right corner", 24, f.centreX(6), f.centreY(7), true},
        {"3 x 3 square one column further", 24, f.centreX(7), f.centreY(7), false},
        // Origin on the line between columns 0 and 1: the domino's left cell centre is on the edge.
        {"domino whose left cell centre lies on the left edge", 1, f.left + f.pitch, midY, false},
        {"domino half a point further right", 1, f.left + f.pitch + 0.5f, midY, true},
        {"single cell on the grid line maps to column 1", 0, f.left + f.pitch, midY, true},
    };
}

} // namespace testing_support
