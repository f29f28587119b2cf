// The simple bot's choice: lines first, then holes left, then contact, then slot, row, column.

#include "board/rules/bot_policy.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace rules;

namespace {

// Rows from the top, '#' a filled cell; rows not given are empty.
Bitboard board(const std::vector<std::string>& rows) {
    Bitboard b = 0;
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < int(rows[r].size()); ++c)
            if (rows[r][c] == '#') b |= cellBit(r, c);
    return b;
}

} // namespace

TEST(BotPolicy, ChoosesByLinesThenHolesThenContactThenOrder) {
    struct Case {
        const char* what;
        Bitboard board;
        std::array<int, 3> tray;
        BotMove expected;
    };
    const Case cases[] = {
        {"empty board: a corner touches two edges; the first corner wins", 0, {0, 0, -1}, {0, 0, 0}},
        {"a line beats an earlier slot",
         board({"", "", "", "", "", "", "", "#######."}),
         {9, -1, 0},
         {2, 7, 7}},
        {"a closed-in cell is filled: four sides of contact",
         board({"", "", "...#", "..#.#", "...#"}),
         {-1, 0, 0},
         {1, 3, 3}},
        // The standing domino at (1,1) would touch five sides but close in (0,0); at (3,0) it
        // touches four and closes nothing.
        {"fewer holes beat more contact", board({"..#", "#.#", ".##"}), {2, -1, -1}, {0, 3, 0}},
    };
    for (const Case& c : cases) {
        const auto move = chooseBotMove(c.board, c.tray);
        ASSERT_TRUE(move.has_value()) << c.what;
        EXPECT_EQ(*move, c.expected) << c.what << ": got slot " << move->slot << " at " << move->row << ","
                                     << move->column;
        // The move is a legal drop of that slot's piece.
        EXPECT_TRUE(shapeFitsAtOrigin(c.board, c.tray[move->slot], move->row, move->column)) << c.what;
    }
}

TEST(BotPolicy, NoMoveWhenNothingFitsOrTheTrayIsEmpty) {
    const Bitboard twoGaps = kFullBoard & ~cellBit(0, 0) & ~cellBit(7, 7);
    EXPECT_FALSE(chooseBotMove(twoGaps, {1, 2, 9})) << "no two-cell gap";
    EXPECT_EQ(chooseBotMove(twoGaps, {1, 0, 9}), (BotMove{1, 0, 0})) << "a single cell fits";
    EXPECT_FALSE(chooseBotMove(0, {-1, -1, -1}));
    EXPECT_FALSE(chooseBotMove(0, {31, -7, 1000})) << "ids that are no shape are empty slots";
}
