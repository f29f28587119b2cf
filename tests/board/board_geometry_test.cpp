// The board's geometry on its own: cells of 107 points with no gap from the top-left corner, the
// rules' frame agreeing with the centres, nothing beyond the board.

#include "board/board_geometry.hpp"

#include <gtest/gtest.h>

TEST(BoardGeometry, CellsFromTheTopLeftCornerAndTheFrameMapsTheirCentresBack) {
    BoardGeometry g;
    g.place({64, 1500});
    EXPECT_EQ(g.centres()[0][0], pf::Vec2(64 + 53.5f, 1500 - 53.5f));
    EXPECT_EQ(g.centres()[7][7], pf::Vec2(64 + 53.5f + 7 * 107, 1500 - 53.5f - 7 * 107));
    const pf::Rect square = g.rects()[2][3];
    EXPECT_FLOAT_EQ(square.size.width, 107);
    EXPECT_FLOAT_EQ(square.size.height, 107);
    EXPECT_EQ(pf::Vec2(square.midX(), square.midY()), g.centres()[2][3]);
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            const rules::MapCell m = g.cellAt(g.centres()[r][c]);
            EXPECT_EQ(m.y, r);
            EXPECT_EQ(m.x, c);
        }
    EXPECT_EQ(g.centres()[8][0], pf::Vec2()) << "the storage beyond the board is no cell";
    EXPECT_EQ(g.centres()[0][9], pf::Vec2());

    g.place({100, 1400}); // a resize moves every cell
    EXPECT_EQ(g.centres()[0][0], pf::Vec2(100 + 53.5f, 1400 - 53.5f));
    EXPECT_EQ(g.cellAt({100 + 53.5f, 1400 - 53.5f}).x, 0);
}
