// The five tutorial boards, played through the board rules the tutorials run on: where a guided piece
// lands, the lines it clears, the hint the game would show, the carry-over between classic steps and
// the move mode's right shifts. A board that breaks a step shows up here rather than as a stuck tutorial.

#include "board/saved_game.hpp"
#include "layout_tree.hpp"
#include "pieces/rules/shapes.hpp"

#include <array>
#include <gtest/gtest.h>
#include <set>

using namespace layout_check;

namespace {

constexpr int N = 8;
using Board = std::array<std::array<int, N>, N>; // data code, 0 = empty

struct Cell {
    int r, c;
    bool operator<(const Cell& o) const { return r != o.r ? r < o.r : c < o.c; }
};

// Board cells a shape covers with its origin on board cell (row, col); off-board cells included.
std::vector<Cell> footprint(int shape, int row, int col) {
    std::vector<Cell> out;
    for (int r = 0; r < rules::kShapeGrid; ++r)
        for (int c = 0; c < rules::kShapeGrid; ++c)
            if (rules::shapeCell(shape, r, c))
                out.push_back({row - rules::kOriginRow + r, col - rules::kOriginColumn + c});
    return out;
}

bool fits(const Board& b, int shape, int row, int col) {
    for (Cell k : footprint(shape, row, col)) {
        if (k.r < 0 || k.r >= N || k.c < 0 || k.c >= N || b[k.r][k.c]) return false;
    }
    return true;
}

int fullLines(const Board& b) {
    int lines = 0;
    for (int i = 0; i < N; ++i) {
        bool row = true, col = true;
        for (int j = 0; j < N; ++j) {
            row &= b[i][j] != 0;
            col &= b[j][i] != 0;
        }
        lines += row + col;
    }
    return lines;
}

// Drops the piece and clears every full row and column; returns the lines cleared.
int dropAndClear(Board& b, int shape, int originRow, int originCol) {
    for (Cell k : footprint(shape, originRow, originCol))
        b[k.r][k.c] = 16;
    const int lines = fullLines(b);
    Board cleared = b;
    for (int i = 0; i < N; ++i) {
        bool row = true, col = true;
        for (int j = 0; j < N; ++j) {
            row &= b[i][j] != 0;
            col &= b[j][i] != 0;
        }
        for (int j = 0; j < N; ++j) {
            if (row) cleared[i][j] = 0;
            if (col) cleared[j][i] = 0;
        }
    }
    b = cleared;
    return lines;
}

int linesIfDropped(Board b, int shape, int row, int col) {
    for (Cell k : footprint(shape, row, col))
        b[k.r][k.c] = 16;
    return fullLines(b);
}

void shiftRight(Board& b) {
    Board out{};
    for (int r = 0; r < N; ++r) {
        for (int c = 0; c < N; ++c)
            out[r][(c + 1) % N] = b[r][c];
    }
    b = out;
}

int count(const Board& b) {
    int n = 0;
    for (const auto& row : b) {
        for (int v : row)
            n += v != 0;
    }
    return n;
}

using Tray = std::array<int, 3>; // shape per slot, -1 = empty

struct Hint {
    int slot = -1, row = -1, col = -1, lines = 0;
};

// The hint search: the first strictly best line-completing move, slot 0 first, then rows, then columns.
Hint bestMove(const Board& b, const Tray& tray) {
    Hint best;
    for (int s = 0; s < 3; ++s) {
        if (tray[s] < 0) continue;
        for (int r = 0; r < N; ++r) {
            for (int c = 0; c < N; ++c) {
                if (!fits(b, tray[s], r, c)) continue;
                const int n = linesIfDropped(b, tray[s], r, c);
                if (n > best.lines) best = {s, r, c, n};
            }
        }
    }
    return best;
}

bool covers(int shape, Cell target, Cell cell) {
    for (Cell k : footprint(shape, target.r, target.c)) {
        if (k.r == cell.r && k.c == cell.c) return true;
    }
    return false;
}

struct Guide {
    Tray tray{-1, -1, -1};
    std::vector<std::pair<Cell, int>> cells;
};

// Reads a tutorial file with the game's own reader and holds it to the shipped files' schema: the
// very text the game would write for it (compact, members in order, no byte-order mark, nothing
// the reader leaves out or reads as 0), settled colour codes, and cells in row-major order. A last
// line break is the only extra a hand-edited file may have.
Guide readGuide(const std::string& file) {
    Guide g;
    bool found = false;
    std::string text = readFile(guidePath(file), &found);
    EXPECT_TRUE(found) << file;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    EXPECT_FALSE(text.empty()) << file;
    const savedgame::ReadResult read = savedgame::fromText(text);
    EXPECT_TRUE(read.parsed) << file << " does not parse; the game would restore nothing";
    EXPECT_EQ(read.dropped, 0) << file << ": entries the game would leave out";
    EXPECT_EQ(read.defaulted, 0) << file << ": members missing";
    EXPECT_EQ(savedgame::toText(read.game), text) << file << ": not in the form the game writes";

    int lastSlot = -1;
    for (const savedgame::Piece& p : read.game.blocks) {
        EXPECT_GT(p.preIndex, lastSlot) << file << ": slots in order";
        lastSlot = p.preIndex;
        g.tray[p.preIndex] = p.indexBlock;
    }
    Cell last{-1, N};
    const std::set<int> settled = {16, 26, 36, 46, 56, 66};
    for (const savedgame::Cell& c : read.game.boards) {
        const Cell k{c.row, c.column};
        EXPECT_TRUE(settled.count(c.color)) << file << ": colour " << c.color;
        EXPECT_TRUE(last < k) << file << ": cells in row-major order (" << k.r << "," << k.c << ")";
        last = k;
        g.cells.push_back({k, c.color});
    }
    return g;
}

// Adds a file's cells to what is left on the board; none may land on a cell still in use.
void addCells(Board& b, const Guide& g, const std::string& file) {
    for (const auto& [k, code] : g.cells) {
        if (k.r < 0 || k.r >= N || k.c < 0 || k.c >= N) continue;
        EXPECT_EQ(b[k.r][k.c], 0) << file << ": cell " << k.r << "," << k.c << " is still on the board";
        b[k.r][k.c] = code;
    }
}

std::set<int> dealtSlots(const Tray& t) {
    std::set<int> s;
    for (int i = 0; i < 3; ++i) {
        if (t[i] >= 0) s.insert(i);
    }
    return s;
}

TEST(ClassicTutorial, ThreeStepsEachCompleteALineWhereTheHintAndHandPoint) {
    struct Step {
        const char* file;
        Cell target; // the accepted origin cell
        Cell hand;   // where the hand ends, one row above
    };
    const Step steps[] = {
        {"guide0.json", {5, 3}, {4, 3}}, {"guide1.json", {5, 4}, {4, 4}}, {"guide2.json", {5, 4}, {4, 4}}};
    Board board{};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.file);
        const Guide g = readGuide(step.file);
        // Only the middle piece can be picked up; a piece elsewhere could also steal the hint.
        ASSERT_EQ(dealtSlots(g.tray), std::set<int>{1});
        addCells(board, g, step.file);
        const int shape = g.tray[1];
        ASSERT_TRUE(fits(board, shape, step.target.r, step.target.c)) << "the guided drop is refused";
        EXPECT_TRUE(covers(shape, step.target, step.hand)) << "the hand points outside the piece";
        const Hint hint = bestMove(board, g.tray);
        EXPECT_EQ(hint.slot, 1);
        EXPECT_EQ(hint.row, step.target.r);
        EXPECT_EQ(hint.col, step.target.c);
        EXPECT_GE(dropAndClear(board, shape, step.target.r, step.target.c), 1);
    }
    // Normal play continues on what the tutorial leaves.
    EXPECT_LE(count(board), 8);
}

TEST(MoveTutorial, StepsFitAndTheLastOneNeedsTheShift) {
    const Guide first = readGuide("specialGuide.json");
    const Guide second = readGuide("specialGuide1.json");
    // Placement 1 must leave one piece (the direction draw), placement 2 must empty the tray (the shift).
    ASSERT_EQ(dealtSlots(first.tray), (std::set<int>{1, 2}));
    ASSERT_EQ(dealtSlots(second.tray), std::set<int>{1});
    EXPECT_TRUE(second.cells.empty()) << "its board is never read";
    const std::set<int> tooLongForRow2 = {14, 19, 29, 30}, tooLongForColumn1 = {14, 30};

    Board board{};
    addCells(board, first, "specialGuide.json");

    // Step 0: slot 1 at (2, 1); the hand stops on (1, 1).
    const int s0 = first.tray[1];
    EXPECT_FALSE(tooLongForRow2.count(s0));
    ASSERT_TRUE(fits(board, s0, 2, 1));
    EXPECT_TRUE(covers(s0, {2, 1}, {1, 1}));
    EXPECT_GE(dropAndClear(board, s0, 2, 1), 1);

    // Step 1: slot 2 at (7, 1); then the empty tray shifts the board right.
    const int s1 = first.tray[2];
    EXPECT_FALSE(tooLongForColumn1.count(s1));
    ASSERT_TRUE(fits(board, s1, 7, 1));
    EXPECT_GE(dropAndClear(board, s1, 7, 1), 1);
    const Board beforeShift = board;
    shiftRight(board);

    // Step 2: slot 1 at (4, 1), shown by the hint, which must pick exactly that move.
    const int s2 = second.tray[1];
    EXPECT_FALSE(tooLongForColumn1.count(s2));
    ASSERT_TRUE(fits(board, s2, 4, 1));
    const Hint hint = bestMove(board, second.tray);
    EXPECT_EQ(hint.slot, 1);
    EXPECT_EQ(hint.row, 4);
    EXPECT_EQ(hint.col, 1);
    EXPECT_GE(hint.lines, 1);
    // The lesson: without the shift this move would clear nothing.
    EXPECT_FALSE(fits(beforeShift, s2, 4, 1) && linesIfDropped(beforeShift, s2, 4, 1) > 0);
    dropAndClear(board, s2, 4, 1);
    shiftRight(board);
    // A weighted tray follows; leave it room.
    EXPECT_LE(count(board), 16);
}

} // namespace
