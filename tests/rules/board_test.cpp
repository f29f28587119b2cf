// Placement on the 8 x 8 board: the grid-anchor fit, the pixel-space fit the screen uses for a
// dragged piece, and complete lines.

#include "board/rules/bitboard.hpp"
#include "board/rules/board_frame.hpp"
#include "platform/rules/draw.hpp"
#include "support/fit_edges.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <random>

using namespace rules;

namespace {

// A board placed where the play screen puts it, away from the world origin.
constexpr BoardFrame kFrame = BoardFrame::fromTopLeft(64.0f, 1467.0f);

Bitboard randomBoard(std::mt19937& engine, double fill) {
    Bitboard b = 0;
    for (int i = 0; i < kBoardCells; ++i)
        if (pf::drawChance(engine, fill)) b |= Bitboard{1} << i;
    return b;
}

// Within float rounding of a line between cells, where the two tests may part (see board_frame.hpp).
bool nearGridLine(float offset) {
    // The absolute value lets points left of or above the board, whose offsets are negative, be
    // judged by the same rule. A point close to a line leaves a remainder either just above 0 or
    // just below the pitch, so both ends are checked: an offset of -0.005 gives 0.005 and counts
    // as near.
    const float f = std::fmod(std::fabs(offset), kFrame.pitch);
    return f < 0.01f || f > kFrame.pitch - 0.01f;
}

} // namespace

TEST(BoardFit, StrictEdgesOfTheDragTest) {
    for (const auto& c : testing_support::fitEdgeCases(kFrame)) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitsAtPoint(0, kShapeBits[c.shape], kFrame, c.x, c.y), c.fits);
    }
    // The grid-line case is where the anchor test, which knows no pixels, differs.
    const MapCell origin = mapPosition(kFrame, kFrame.left + kFrame.pitch, kFrame.centreY(3));
    EXPECT_TRUE(fitsAt(0, kShapeBits[1], anchorForOrigin(origin.y, origin.x)));
}

TEST(BoardFit, LyingFiveBarOverColumnTwoCoversColumnsZeroToFour) {
    // The constant keeps the low five bits of every row, columns 0 to 4, and the shifted row picks
    // out row 3. The table index is row * 8 + column of the origin, here 26.
    EXPECT_EQ(kOriginMasks[30][3 * kBoardSize + 2], (kRow0 << (3 * kBoardSize)) & 0x1F1F1F1F1F1F1F1Full);
    EXPECT_EQ(kOriginMasks[30][3 * kBoardSize + 1], 0u); // would need column -1
    // The blocker sits under the last of the five covered cells, so the bar is refused in row 3
    // but fits one row lower.
    const Bitboard blocker = cellBit(3, 4);
    EXPECT_FALSE(shapeFitsAtOrigin(blocker, 30, 3, 2));
    EXPECT_TRUE(shapeFitsAtOrigin(blocker, 30, 4, 2));
    EXPECT_FALSE(fitsAtPoint(blocker, kShapeBits[30], kFrame, kFrame.centreX(2), kFrame.centreY(3)));
}

// Away from grid lines the drag test and the anchor test must agree everywhere, on and off the
// board, and the cell-centre search of the screen is exactly the 64 origin masks.
TEST(BoardFit, PixelTestAgreesWithAnchorTest) {
    std::mt19937 engine(99);
    for (int round = 0; round < 40; ++round) {
        const Bitboard board = randomBoard(engine, round % 4 * 0.25);
        for (int s = 0; s < kShapeCount; ++s) {
            for (int r = 0; r < kBoardSize; ++r)
                for (int c = 0; c < kBoardSize; ++c)
                    ASSERT_EQ(fitsAtPoint(board, kShapeBits[s], kFrame, kFrame.centreX(c), kFrame.centreY(r)),
                              shapeFitsAtOrigin(board, s, r, c))
                        << "shape " << s << " cell " << r << "," << c;
            for (int i = 0; i < 40; ++i) {
                const auto x =
                    static_cast<float>(pf::drawReal(engine, kFrame.left - 300, kFrame.right + 300));
                const auto y =
                    static_cast<float>(pf::drawReal(engine, kFrame.bottom - 300, kFrame.top + 300));
                if (nearGridLine(x - kFrame.left) || nearGridLine(kFrame.top - y)) continue;
                const MapCell m = mapPosition(kFrame, x, y);
                const bool inside = strictlyInside(kFrame, x, y);
                const bool anchorFits = inside && fitsAt(board, kShapeBits[s], anchorForOrigin(m.y, m.x));
                ASSERT_EQ(fitsAtPoint(board, kShapeBits[s], kFrame, x, y), anchorFits)
                    << "shape " << s << " at " << x << "," << y;
            }
        }
    }
}

// The packed placements a random player and the tray's graying walk must be exactly the fitting
// origins, each with its own mask.
TEST(BoardFit, PackedPlacementsAreTheFittingOrigins) {
    std::mt19937 engine(17);
    for (int round = 0; round < 60; ++round) {
        const Bitboard board = randomBoard(engine, round % 6 * 0.15);
        for (int s = 0; s < kShapeCount; ++s) {
            Bitboard masks[kBoardCells];
            // The return value is the number of masks written from the front of the array; entries
            // past it are not initialised here and must not be read.
            const int n = fittingPlacements(board, s, masks);
            Bitboard expected[kBoardCells];
            int m = 0;
            // Origins are walked row by row from the top left, so the comparison below fixes the
            // order of the packed masks as well as their contents.
            for (int i = 0; i < kBoardCells; ++i)
                if (shapeFitsAtOrigin(board, s, i / kBoardSize, i % kBoardSize))
                    expected[m++] = kOriginMasks[s][i];
            ASSERT_EQ(n, m) << "shape " << s;
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(masks[i], expected[i]) << "shape " << s << " placement " << i;
            // The same placements as a bitboard with one bit for each fitting origin. Its n-th set
            // bit must name the n-th packed mask, so a random index below n picks the same
            // placement by either route.
            const Bitboard origins = fittingOrigins(board, s);
            ASSERT_EQ(std::popcount(origins), n);
            ASSERT_EQ(cellCount(origins), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(kOriginMasks[s][nthCell(origins, i)], expected[i])
                    << "shape " << s << " pick " << i;
            // Picks count from 0, so index n is one past the last origin and must give a number
            // that is no cell. With no fitting origin this already holds for pick 0.
            ASSERT_GE(nthCell(origins, n), kBoardCells);
            ASSERT_EQ(fitsAnywhere(board, s), n > 0);
        }
    }
}

TEST(BoardLines, CompleteRowsAndColumns) {
    auto row = [](int r) { return kRow0 << (r * kBoardSize); };
    auto column = [](int c) { return kColumn0 << c; };
    struct Case {
        const char* what;
        Bitboard board;
        unsigned rows, columns;
        int cells;
    } cases[] = {
        {"empty", 0, 0, 0, 0},
        {"row 3", row(3), 1u << 3, 0, 8},
        {"row 3 less one cell", row(3) & ~cellBit(3, 6), 0, 0, 0},
        {"column 5", column(5), 0, 1u << 5, 8},
        {"row 3 and column 5 share a cell", row(3) | column(5), 1u << 3, 1u << 5, 15},
        {"the outer rows and columns", row(0) | row(7) | column(0) | column(7), 0x81, 0x81, 28},
        {"a diagonal completes nothing", 0x8040201008040201ull, 0, 0, 0},
        {"full board", kFullBoard, 0xFF, 0xFF, 64},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Lines lines = completeLines(c.board);
        EXPECT_EQ(lines.rows, c.rows);
        EXPECT_EQ(lines.columns, c.columns);
        EXPECT_EQ(std::popcount(lines.cells), c.cells);
        EXPECT_EQ(clearLines(c.board), c.board & ~lines.cells);
    }
    EXPECT_EQ(completeLines(row(3) | column(5)).count(), 2); // the crossing cell counts in both
}

TEST(BoardLines, MatchCellByCellCountOnDenseBoards) {
    // At a fill of 0.9 a given line is complete with probability 0.9 to the 8th, about 0.43, so
    // complete and broken lines both turn up often.
    std::mt19937 engine(5);
    for (int i = 0; i < 2000; ++i) {
        const Bitboard board = randomBoard(engine, 0.9);
        unsigned rows = 0, columns = 0;
        for (int k = 0; k < kBoardSize; ++k) {
            bool rowFull = true, columnFull = true;
            // One pass checks row k and column k together by swapping the indices.
            for (int j = 0; j < kBoardSize; ++j) {
                rowFull &= occupied(board, k, j);
                columnFull &= occupied(board, j, k);
            }
            rows |= rowFull << k;
            columns |= columnFull << k;
        }
        const Lines lines = completeLines(board);
        ASSERT_EQ(lines.rows, rows) << std::hex << board;
        ASSERT_EQ(lines.columns, columns) << std::hex << board;
    }
}
