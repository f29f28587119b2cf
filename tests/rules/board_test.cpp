// Placement on the 8 x 8 board: the grid-anchor fit, the pixel-space fit the screen uses for a
// dragged piece, and complete lines.

#include "board/rules/bitboard.hpp"
#include "board/rules/board_frame.hpp"
#include "platform/rules/draw.hpp"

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
    const float f = std::fmod(std::fabs(offset), kFrame.pitch);
    return f < 0.01f || f > kFrame.pitch - 0.01f;
}

} // namespace

TEST(BoardFit, StrictEdgesOfTheDragTest) {
    const float left = kFrame.left, right = kFrame.right, top = kFrame.top, bottom = kFrame.bottom;
    const float midY = kFrame.centreY(3), midX = kFrame.centreX(3);
    struct Case {
        const char* what;
        int shape;
        float x, y;
        bool fits;
    } cases[] = {
        {"on the left edge", 0, left, midY, false},
        {"just inside the left edge", 0, left + 0.01f, midY, true},
        {"10 px left of the board (maps to column 0)", 0, left - 10, midY, false},
        {"on the right edge", 0, right, midY, false},
        {"just inside the right edge", 0, right - 0.01f, midY, true},
        {"on the top edge", 0, midX, top, false},
        {"just inside the top edge", 0, midX, top - 0.01f, true},
        {"on the bottom edge", 0, midX, bottom, false},
        {"lying five-bar over column 2", 30, kFrame.centreX(2), midY, true},
        {"lying five-bar over column 1", 30, kFrame.centreX(1), midY, false},
        {"lying five-bar over column 5", 30, kFrame.centreX(5), midY, true},
        {"lying five-bar over column 6", 30, kFrame.centreX(6), midY, false},
        {"standing five-bar over row 4", 29, midX, kFrame.centreY(4), true},
        {"standing five-bar over row 3", 29, midX, kFrame.centreY(3), false},
        {"3 x 3 square in the bottom-right corner", 24, kFrame.centreX(6), kFrame.centreY(7), true},
        {"3 x 3 square one column further", 24, kFrame.centreX(7), kFrame.centreY(7), false},
        // Origin on the line between columns 0 and 1: the domino's left cell centre is on the edge.
        {"domino with its left cell centred on the left edge", 1, left + kFrame.pitch, midY, false},
        {"single cell on the grid line maps to column 1", 0, left + kFrame.pitch, midY, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(fitsAtPoint(0, kShapeBits[c.shape], kFrame, c.x, c.y), c.fits);
    }
    // The grid-line case is where the anchor test, which knows no pixels, differs.
    const MapCell origin = mapPosition(kFrame, left + kFrame.pitch, midY);
    EXPECT_TRUE(fitsAt(0, kShapeBits[1], anchorForOrigin(origin.y, origin.x)));
}

TEST(BoardFit, LyingFiveBarOverColumnTwoCoversColumnsZeroToFour) {
    EXPECT_EQ(kOriginMasks[30][3 * kBoardSize + 2], (kRow0 << (3 * kBoardSize)) & 0x1F1F1F1F1F1F1F1Full);
    EXPECT_EQ(kOriginMasks[30][3 * kBoardSize + 1], 0u); // would need column -1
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
            const int n = fittingPlacements(board, s, masks);
            Bitboard expected[kBoardCells];
            int m = 0;
            for (int i = 0; i < kBoardCells; ++i)
                if (shapeFitsAtOrigin(board, s, i / kBoardSize, i % kBoardSize))
                    expected[m++] = kOriginMasks[s][i];
            ASSERT_EQ(n, m) << "shape " << s;
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(masks[i], expected[i]) << "shape " << s << " placement " << i;
            const Bitboard origins = fittingOrigins(board, s);
            ASSERT_EQ(std::popcount(origins), n);
            ASSERT_EQ(cellCount(origins), n);
            for (int i = 0; i < n; ++i)
                ASSERT_EQ(kOriginMasks[s][nthCell(origins, i)], expected[i])
                    << "shape " << s << " pick " << i;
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
    std::mt19937 engine(5);
    for (int i = 0; i < 2000; ++i) {
        const Bitboard board = randomBoard(engine, 0.9);
        unsigned rows = 0, columns = 0;
        for (int k = 0; k < kBoardSize; ++k) {
            bool rowFull = true, columnFull = true;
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
