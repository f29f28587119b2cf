// Placement on the real play screen: the drag test at the board's strict edges, its agreement with
// the pure rules, and the highlight of the lines a drop (or a dragged piece) completes.

#include "board/piece_fit.hpp"
#include "board/rules/board_frame.hpp"
#include "board/script_probe.hpp"
#include "play_screen_fixture.hpp"
#include "support/fit_edges.hpp"

#include <random>

using namespace board_test;

namespace {

// Pieces from the factory need the board's cell spacing of 107, or their cells would not line up
// with the board's. The returned pointer owns the piece, so it must be kept for as long as the
// test uses it.
BlockPtr piece(int shape) {
    BlockPtr b = BlockFactory::getInstance().getNewBlock(shape, 17);
    b->setDistance(107); // as a held piece
    return b;
}

} // namespace

TEST_F(PlayScreen, FitTestAtTheStrictEdgesOfTheBoard) {
    const rules::BoardFrame& f = s->frame();
    ASSERT_EQ(f.right - f.left, 856);
    setBoard({"1.......", "........", "........", "....1..."});
    std::vector<testing_support::FitEdgeCase> cases = testing_support::fitEdgeCases(f);
    cases.push_back({"on an occupied cell", 0, f.centreX(0), f.centreY(0), false});
    cases.push_back({"lying five-bar across the taken cell (3, 4)", 30, f.centreX(2), f.centreY(3), false});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(s->canDropBlock(piece(c.shape).get(), {c.x, c.y}), c.fits);
    }
}

// The screen tests pieces made of cell nodes; the rules test bit masks. On random boards, for every
// shape, both must give the same answer at every cell centre (where the screen searches for moves)
// and at arbitrary points (where a finger lets go), grid lines included.
TEST_F(PlayScreen, ScreenFitAgreesWithThePureRules) {
    std::mt19937 engine(314);
    std::uniform_real_distribution<float> xs(s->frame().left - 250, s->frame().right + 250);
    std::uniform_real_distribution<float> ys(s->frame().bottom - 250, s->frame().top + 250);
    std::uniform_int_distribution<int> onLine(-2, 10);
    for (int round = 0; round < 6; ++round) {
        std::bernoulli_distribution filled(round * 0.15);
        std::vector<std::string> rows(8, std::string(8, '.'));
        for (auto& row : rows)
            for (char& ch : row)
                if (filled(engine)) ch = '3';
        setBoard(rows);
        const rules::Bitboard bits = s->model().bits();
        for (int shape = 0; shape < rules::kShapeCount; ++shape) {
            SCOPED_TRACE(shape);
            BlockPtr p = piece(shape);
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c) {
                    const bool screen = s->canDropBlock(p.get(), s->cellCenters()[r][c]);
                    ASSERT_EQ(screen, rules::shapeFitsAtOrigin(bits, shape, r, c)) << r << "," << c;
                    ASSERT_EQ(screen, piece_fit::atCell(s->model().bits(), p.get(), r, c)) << r << "," << c;
                }
            ASSERT_EQ(piece_fit::anywhere(s->model().bits(), p.get()), rules::fitsAnywhere(bits, shape));
            for (int i = 0; i < 60; ++i) {
                // Every third point sits exactly on a grid line, where pixels and anchors part.
                float x = xs(engine), y = ys(engine);
                if (i % 3 == 0) x = s->frame().left + 107.0f * float(onLine(engine));
                if (i % 3 == 1) y = s->frame().top - 107.0f * float(onLine(engine));
                ASSERT_EQ(s->canDropBlock(p.get(), {x, y}),
                          rules::fitsAtPoint(bits, rules::kShapeBits[shape], s->frame(), x, y))
                    << x << "," << y;
            }
        }
    }
}

// Drops a piece directly, without finger events, and looks at the board before any time passes,
// while the completed cells are still there to be inspected.
TEST_F(PlayScreen, DropHighlightsEveryCompletedLineInThePiecesColour) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int shape, row, col;
        // May have fewer rows than the board; rows left out expect no highlight, as in the last
        // case, which lists none.
        std::vector<std::string> lit; // 'x' for a cell that must show the highlight
    } cases[] = {
        {"row 3 and column 5 through one cell",
         {".....2..", ".....2..", ".....2..", "44444.44", ".....2..", ".....2..", ".....2..", ".....2.."},
         0,
         3,
         5,
         {".....x..", ".....x..", ".....x..", "xxxxxxxx", ".....x..", ".....x..", ".....x..", ".....x.."}},
        {"a row only; the cells of the incomplete column keep their own look",
         {".....2..", ".....2..", "........", "44444.44", "........", "........", "........", "........"},
         0,
         3,
         5,
         {"........", "........", "........", "xxxxxxxx", "........", "........", "........", "........"}},
        {"nothing completes", {"1111.111", "2.......", "........"}, 0, 2, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setBoard(c.board);
        // An earlier highlight that no longer holds must be undone.
        s->board()[0][c.board[0][0] == '.' ? 5 : 0]->setBlockColor1(48);
        // The piece under test goes into slot 0; the other two slots are filled so that the drop
        // does not empty the tray.
        setTray(c.shape, 1, 1);
        Block* held = s->trayBlocks()[0];
        // The colour is read before the drop, because afterwards the slot no longer holds the
        // piece. Matrix cell (4, 2) is the origin, the one cell of the single used here.
        const int type = held->cells[4][2]->getType();
        PlaySceneTestAccess::hold(*s, held->slot);
        ASSERT_TRUE(s->dropBlock(held, s->cellCenters()[c.row][c.col]));
        PlaySceneTestAccess::release(*s);
        EXPECT_EQ(s->trayBlocks()[0], nullptr);
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col) {
                const UBlock* cell = s->board()[r][col];
                if (!cell) continue;
                const bool lit = r < int(c.lit.size()) && c.lit[r][col] == 'x';
                SCOPED_TRACE(testing::Message() << "cell " << r << "," << col);
                if (lit) {
                    // The look is the last digit and the colour stands before it: a piece of
                    // colour 2 turns each cell of the line to 28, whatever colour the cell had.
                    EXPECT_EQ(cell->data, type * 10 + 8);
                    EXPECT_EQ(cell->picture->frameName(), "cube_1_" + std::to_string(type) + "_l.png");
                } else {
                    // Cells outside a completed line must be back at their original code,
                    // including the one given a false highlight above.
                    EXPECT_EQ(cell->data, cell->originData);
                    EXPECT_EQ(cell->getColor(), UBlock::LOOK_BOARD);
                }
            }
    }
}

TEST_F(PlayScreen, DraggedPieceLightsTheRowItWouldCompleteItsOwnCellsIncluded) {
    setBoard({"........", "........", "........", "111..111"});
    setTray(1, 0, 0); // a lying domino: cells at matrix (4, 1) and (4, 2)
    Block* held = s->trayBlocks()[0];
    const int type = held->cells[4][1]->getType();
    const pf::Vec2 grab = *PlayScreenProbe(*s).slotWorldPosition(0);
    // Origin over (3, 4): the domino covers (3, 3) and (3, 4), the gap in row 3.
    const pf::Vec2 over = fingerFor(0, s->cellCenters()[3][4]);
    h.down(grab);
    ASSERT_EQ(s->holdBlock(), held);
    h.move(over);
    const int lit = type * 10 + UBlock::LOOK_COMPLETE;
    for (int c = 0; c < 8; ++c)
        if (c != 3 && c != 4) {
            EXPECT_EQ(s->board()[3][c]->data, lit) << c;
        }
    EXPECT_EQ(held->cells[4][1]->data, lit);
    EXPECT_EQ(held->cells[4][2]->data, lit);
    Block* preview = s->trayPreviews()[0];
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->position(), s->cellCenters()[3][4]);

    // Off the board: no preview, every cell its own look again.
    h.move(grab - pf::Vec2{0, 200});
    EXPECT_FALSE(preview->isVisible());
    for (int c = 0; c < 8; ++c)
        if (s->board()[3][c]) {
            EXPECT_EQ(s->board()[3][c]->data, s->board()[3][c]->originData) << c;
        }
    h.cancel();
}

// A drop empties the slot of the piece dropped, whatever piece is held at the time.
TEST_F(PlayScreen, DropEmptiesTheDroppedPiecesSlotOnly) {
    setBoard({});
    setTray(0, 1, 2);
    Block* held = s->trayBlocks()[0];
    Block* dropped = s->trayBlocks()[1];
    Block* heldPreview = s->trayPreviews()[0];
    // Slot 0 is held while the piece of slot 1 is dropped, so code that cleared the slot of the
    // held piece would fail here.
    PlaySceneTestAccess::hold(*s, held->slot);
    ASSERT_TRUE(s->dropBlock(dropped, s->cellCenters()[7][3]));
    // The piece, its preview and its ghost leave the slot together; a leftover would belong to a
    // piece that is no longer in the tray.
    EXPECT_EQ(s->trayBlocks()[1], nullptr);
    EXPECT_EQ(s->trayPreviews()[1], nullptr);
    EXPECT_EQ(s->trayGhosts()[1], nullptr);
    EXPECT_EQ(s->trayBlocks()[0], held);
    EXPECT_EQ(s->trayPreviews()[0], heldPreview);
    // The held piece must stay attached and held, so that the drag in progress can go on.
    EXPECT_EQ(held->parent(), s->boardLayer());
    EXPECT_EQ(s->holdBlock(), held);
    // The domino's origin is its right cell: dropped at (7, 3), it covers columns 2 and 3.
    EXPECT_NE(s->board()[7][2], nullptr);
    EXPECT_NE(s->board()[7][3], nullptr);
}
