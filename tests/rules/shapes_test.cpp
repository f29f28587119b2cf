// The catalogue as data: the matrices, extents and the rotation cycles.

#include "pieces/rules/shapes.hpp"
#include "rules/catalogue_table.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>

using namespace rules;

// Every matrix cell by cell, as the catalogue writes the rows: a swapped or mirrored shape shows.
TEST(Shapes, MatricesCellCountsAndSuccessorsAreTheCatalogue) {
    for (int s = 0; s < kShapeCount; ++s) {
        SCOPED_TRACE(testing::Message() << "shape " << s << ": " << catalogue_table::kShapes[s].rows);
        std::string rows;
        for (int r = 0; r < kShapeGrid; ++r) {
            if (r) rows += ' ';
            for (int c = 0; c < kShapeGrid; ++c)
                rows += shapeCell(s, r, c) ? '1' : '0';
        }
        EXPECT_EQ(rows, catalogue_table::kShapes[s].rows);
        EXPECT_EQ(kShapeExtents[s].cells, catalogue_table::kShapes[s].cells);
        EXPECT_EQ(kNextShape[s], catalogue_table::kShapes[s].next);
    }
}

TEST(Shapes, ExtentsOfTheSingleCellAndTheBars) {
    struct Case {
        int shape, columns, rows;
    } cases[] = {{0, 1, 1}, {4, 3, 1}, {3, 1, 3}, {14, 4, 1}, {19, 1, 4}, {30, 5, 1}, {29, 1, 5}, {24, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        EXPECT_EQ(kShapeExtents[c.shape].columnCount, c.columns);
        EXPECT_EQ(kShapeExtents[c.shape].rowCount, c.rows);
    }
    EXPECT_EQ(kShapeBits[0], matrixBit(kOriginRow, kOriginColumn)); // the one cell sits on the origin
}

// The placement tables index placements by origin cell; that is complete only because every shape
// has a cell in the origin's row and in its column.
TEST(Shapes, EveryShapeRestsOnTheBottomRowAndCrossesTheMiddleColumn) {
    for (int s = 0; s < kShapeCount; ++s) {
        SCOPED_TRACE(s);
        EXPECT_EQ(kShapeExtents[s].maxRow, kOriginRow);
        EXPECT_LE(kShapeExtents[s].minColumn, kOriginColumn);
        EXPECT_GE(kShapeExtents[s].maxColumn, kOriginColumn);
        bool inColumn = false;
        for (int r = 0; r < kShapeGrid; ++r)
            inColumn |= shapeCell(s, r, kOriginColumn) != 0;
        EXPECT_TRUE(inColumn);
    }
}

TEST(Shapes, RotationWalksTheListedCyclesAndKeepsTheCellCount) {
    const std::vector<std::vector<int>> cycles = {{0},
                                                  {1, 2},
                                                  {3, 4},
                                                  {5, 6, 7, 8},
                                                  {9},
                                                  {10, 11, 12, 13},
                                                  {14, 19},
                                                  {15, 16, 17, 18},
                                                  {20, 21, 22, 23},
                                                  {24},
                                                  {25, 26, 27, 28},
                                                  {29, 30}};
    std::set<int> seen;
    for (const auto& cycle : cycles)
        for (size_t i = 0; i < cycle.size(); ++i) {
            const int from = cycle[i], to = cycle[(i + 1) % cycle.size()];
            EXPECT_EQ(kNextShape[from], to) << "shape " << from;
            EXPECT_EQ(kShapeExtents[from].cells, kShapeExtents[to].cells) << "shape " << from;
            seen.insert(from);
        }
    EXPECT_EQ(seen.size(), static_cast<size_t>(kShapeCount));
}
