// The move mode's shift on the torus.

#include "movemode/rules/shift.hpp"
#include "platform/rules/draw.hpp"

#include <gtest/gtest.h>
#include <random>

using namespace rules;

// Row 0 is the top, so up lowers the row and a cell leaving one edge enters at the opposite one:
// (0, 3) goes up to (7, 3). A diagonal wraps each axis on its own, as (3, 7) to (2, 0) shows.
// Codes outside the listed directions, such as 9 and -1, leave the cell where it is.
TEST(Shift, EdgeCellsWrapInEveryDirection) {
    struct Case {
        int direction, fromRow, fromColumn, toRow, toColumn;
    } cases[] = {
        {DirectionNone, 3, 3, 3, 3},
        {DirectionUp, 0, 3, 7, 3},
        {DirectionUp, 5, 3, 4, 3},
        {DirectionLeft, 4, 0, 4, 7},
        {DirectionLeft, 4, 5, 4, 4},
        {DirectionDown, 7, 2, 0, 2},
        {DirectionRight, 2, 7, 2, 0},
        {DirectionRight, 2, 3, 2, 4},
        {DirectionUpLeft, 0, 0, 7, 7},
        {DirectionUpLeft, 0, 4, 7, 3},
        {DirectionUpRight, 0, 7, 7, 0},
        {DirectionUpRight, 3, 7, 2, 0},
        {DirectionDownLeft, 7, 0, 0, 7},
        {DirectionDownLeft, 7, 4, 0, 3},
        {DirectionDownRight, 7, 7, 0, 0},
        {DirectionDownRight, 2, 7, 3, 0},
        {DirectionDownRight, 4, 4, 5, 5},
        {9, 1, 1, 1, 1},
        {-1, 6, 6, 6, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "direction " << c.direction << " from " << c.fromRow << "," << c.fromColumn);
        const MapCell to = shiftedCell(c.fromRow, c.fromColumn, c.direction);
        EXPECT_EQ(to.y, c.toRow);
        EXPECT_EQ(to.x, c.toColumn);
        // A board with only this cell filled must follow the same rule, which ties the bitboard
        // shift to the cell shift.
        EXPECT_EQ(shiftBoard(cellBit(c.fromRow, c.fromColumn), c.direction), cellBit(c.toRow, c.toColumn));
    }
}

// The word-level shift must move every cell exactly as the per-cell rule does, keeping the data
// codes with their cells; eight steps come back to the start.
TEST(Shift, BoardAndCodesMoveTogether) {
    std::mt19937 engine(3);
    for (int d = 0; d <= 8; ++d) {
        for (int round = 0; round < 50; ++round) {
            CellGrid grid{};
            Bitboard board = 0;
            for (int i = 0; i < kBoardCells; ++i)
                if ((grid[i] = pf::drawInt(engine, 0, 6) * 10) != 0) board |= Bitboard{1} << i;
            const CellGrid moved = shiftGrid(grid, d);
            Bitboard fromGrid = 0;
            for (int i = 0; i < kBoardCells; ++i)
                if (moved[i] != 0) fromGrid |= Bitboard{1} << i;
            ASSERT_EQ(shiftBoard(board, d), fromGrid) << "direction " << d;
            for (int r = 0; r < kBoardSize; ++r)
                for (int c = 0; c < kBoardSize; ++c) {
                    const MapCell to = shiftedCell(r, c, d);
                    ASSERT_EQ(moved[to.y * kBoardSize + to.x], grid[r * kBoardSize + c]);
                }
            Bitboard back = board;
            for (int i = 0; i < kBoardSize; ++i)
                back = shiftBoard(back, d);
            ASSERT_EQ(back, board) << "direction " << d;
        }
        EXPECT_EQ(shiftBoard(kFullBoard, d), kFullBoard);
        EXPECT_EQ(shiftBoard(0, d), 0u);
    }
}

// Over many draws every one of the eight directions comes up about an eighth of the time; the
// tutorial always gets right yet moves the engine just as a real draw does.
TEST(Shift, DirectionDrawIsUniformAndTheTutorialAlwaysShiftsRight) {
    // Both engines start from the same seed, so they stay in step only while each call uses up as
    // many numbers in one as in the other.
    std::mt19937 engine(11), twin(11);
    int seen[9] = {};
    constexpr int draws = 8000;
    for (int i = 0; i < draws; ++i) {
        const int d = drawDirection(engine, kDirectionList, false);
        // These bounds stop the test before a bad direction could index outside seen.
        ASSERT_GE(d, 1);
        ASSERT_LE(d, 8);
        ++seen[d];
        EXPECT_EQ(drawDirection(twin, kDirectionList, true), DirectionRight);
    }
    EXPECT_EQ(seen[0], 0);
    for (int d = 1; d <= 8; ++d)
        EXPECT_NEAR(seen[d], draws / 8, draws / 80) << "direction " << d;
    // Equal next outputs after 8000 draws show that the tutorial's fixed answer still consumed the
    // engine's numbers.
    EXPECT_EQ(engine(), twin());

    const int onlyLeft[] = {DirectionLeft};
    EXPECT_EQ(drawDirection(engine, onlyLeft, false), DirectionLeft);
    // An empty list gives no direction and must not advance the engine, which the untouched copy
    // confirms.
    std::mt19937 untouched(5), reference(5);
    EXPECT_EQ(drawDirection(untouched, std::span<const int>{}, false), DirectionNone);
    EXPECT_EQ(untouched(), reference());
}

// The draw's index picks from the list 1, 2, ..., 8 in that order: the lowest eighth of the
// engine's range is up (1), the highest down-right (8). Each value is k/8 of the range plus k, so
// a multiply-and-shift, a division or a remainder all read index k from it.
TEST(Shift, DirectionDrawIndexNamesTheDirectionsInTheirOrder) {
    struct Fixed {
        using result_type = std::uint32_t;
        static constexpr result_type min() { return 0; }
        static constexpr result_type max() { return 0xffffffffu; }
        result_type operator()() { return value; }
        result_type value;
    };
    for (std::uint32_t k = 0; k < 8; ++k) {
        Fixed engine{(k << 29) + k};
        EXPECT_EQ(drawDirection(engine, kDirectionList, false), int(k) + 1) << "index " << k;
    }
}
