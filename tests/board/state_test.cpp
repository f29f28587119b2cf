// The game's state on the real play screen: the model and the nodes that show it stay in step
// through drops, clears, returns and deals; the board moves by an offset with wrap-around; the
// turn takes the next piece while the game-over check is still pending.

#include "board/keys.hpp"
#include "board/script_probe.hpp"
#include "platform/base/audio.hpp"
#include "play_screen_fixture.hpp"

#include <algorithm>

using namespace board_test;

namespace {

// Every board cell and tray piece as the model has it, checked against the nodes.
void expectModelMatchesNodes(const GameScene& s) {
    const rules::PlayModel& m = s.model();
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
            const UBlock* cell = s.board()[r][c];
            ASSERT_EQ(cell != nullptr, m.occupied(r, c));
            if (!cell) continue;
            EXPECT_EQ(m.cells[r][c], cell->originData);
            EXPECT_EQ(cell->parent(), s.boardLayer());
            EXPECT_EQ(cell->row, r);
            EXPECT_EQ(cell->column, c);
        }
    for (int slot = 0; slot < GameScene::TRAY_SLOTS; ++slot) {
        SCOPED_TRACE(testing::Message() << "slot " << slot);
        const Block* piece = s.trayBlocks()[slot];
        ASSERT_EQ(piece != nullptr, m.slots[slot].filled());
        EXPECT_EQ(s.trayPreviews()[slot] != nullptr, m.slots[slot].filled());
        EXPECT_EQ(s.trayGhosts()[slot] != nullptr, m.slots[slot].filled());
        if (!piece) continue;
        EXPECT_EQ(m.slots[slot].shapeId, piece->shapeId);
        EXPECT_EQ(piece->parent(), s.boardLayer());
        EXPECT_EQ(s.trayPreviews()[slot]->parent(), s.boardLayer());
    }
    EXPECT_EQ(s.holdBlock() != nullptr, m.heldSlot != rules::kNoSlot);
}

int boardChildren(const GameScene& s) {
    int cells = 0;
    for (const auto& child : s.boardLayer()->children())
        cells += dynamic_cast<const UBlock*>(child.get()) != nullptr;
    return cells;
}

} // namespace

TEST_F(PlayScreen, ModelAndNodesStayInStepThroughATurnOfEveryKind) {
    setBoard({"1111111.", "", "", "", "", "", "", ""});
    setTray(0, 1, 9);
    expectModelMatchesNodes(*s);

    dragTo(0, 0, 7); // completes row 0: seven cells burst, the dropped one with them
    expectModelMatchesNodes(*s);
    EXPECT_EQ(s->model().bits(), 0u);
    h.advance(1.2f);
    EXPECT_EQ(boardChildren(*s), 0) << "cleared cells leave the board layer after their burst";

    dragTo(1, 5, 3); // a lying domino settles on (5, 2) and (5, 3)
    expectModelMatchesNodes(*s);
    EXPECT_EQ(s->model().cells[5][2] / 10, s->board()[5][2]->getType());

    const pf::Vec2 grab = *PlayScreenProbe(*s).slotWorldPosition(2);
    h.down(grab);
    EXPECT_EQ(s->model().heldSlot, 2);
    expectModelMatchesNodes(*s);
    h.move(grab - pf::Vec2{0, 200});
    h.up(grab - pf::Vec2{0, 200}); // let go below the board: back to the slot
    expectModelMatchesNodes(*s);

    dragTo(2, 7, 7); // the last piece: a new deal fills all three slots
    expectModelMatchesNodes(*s);
    EXPECT_TRUE(s->model().slots[0].filled() && s->model().slots[1].filled() && s->model().slots[2].filled());

    keys::set(keys::isNewGame, true); // the game is finished: the next start deals afresh
    s->restart();
    expectModelMatchesNodes(*s);
    EXPECT_EQ(s->model().bits(), 0u);
    EXPECT_EQ(boardChildren(*s), 0);
}

// Row 0 is the top, column 0 the left; a cell leaving one edge comes back at the other.
TEST_F(PlayScreen, BoardMovesByAnOffsetWrappingAroundTheEdges) {
    const std::vector<std::string> start = {"1......2", "........", "........", "...3....",
                                            "........", "........", "........", "4......5"};
    struct Case {
        const char* what;
        int dRows, dColumns;
        std::vector<std::string> after;
    } cases[] = {
        {"one column right",
         0,
         1,
         {"21......", "........", "........", "....3...", "........", "........", "........", "54......"}},
        {"one row up",
         -1,
         0,
         {"........", "........", "...3....", "........", "........", "........", "4......5", "1......2"}},
        {"down and left",
         1,
         -1,
         {"......54", "......21", "........", "........", "..3.....", "........", "........", "........"}},
        {"a whole turn is no move", 8, -8, start},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setBoard(start);
        s->moveBoardCells(c.dRows, c.dColumns);
        EXPECT_EQ(boardRows(), c.after);
        expectModelMatchesNodes(*s);
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col)
                if (const UBlock* cell = s->board()[r][col]) {
                    EXPECT_EQ(cell->position(), s->cellCenters()[r][col]) << r << "," << col;
                    EXPECT_EQ(cell->localZOrder(), 8 - r) << "lower rows draw over upper ones";
                }
    }

    // A cell still sliding onto its square from a drop ends on its new one, at board size.
    setBoard({});
    setTray(0, 0, 0);
    const pf::Vec2 to = fingerFor(0, s->cellCenters()[2][7]);
    h.down(*PlayScreenProbe(*s).slotWorldPosition(0));
    h.move(to);
    h.up(to);
    s->moveBoardCells(0, 1);
    h.advance(0.1f);
    ASSERT_NE(s->board()[2][0], nullptr);
    EXPECT_EQ(s->board()[2][0]->position(), s->cellCenters()[2][0]);
    EXPECT_FLOAT_EQ(s->board()[2][0]->scale(), 0.992f);
}

// The game-over check runs 0.76 s after a drop. A piece picked up before then is still dragged,
// previewed and dropped when the check falls due under the finger.
TEST_F(PlayScreen, NextPieceTakenWhileTheCheckIsPendingIsDroppedAsUsual) {
    setBoard({});
    setTray(0, 0, 1);
    dragTo(0, 0, 0);
    h.advance(0.1f);
    const pf::Vec2 over = fingerFor(2, s->cellCenters()[4][4]);
    h.down(*PlayScreenProbe(*s).slotWorldPosition(2));
    ASSERT_EQ(s->holdBlock(), s->trayBlocks()[2]) << "the pick is taken while the check is pending";
    h.advance(1.0f); // the check runs now
    h.move(over);
    EXPECT_TRUE(s->trayPreviews()[2]->isVisible());
    h.up(over);
    EXPECT_NE(s->board()[4][4], nullptr);
    EXPECT_NE(s->board()[4][3], nullptr);
    EXPECT_EQ(s->trayBlocks()[2], nullptr);
    EXPECT_EQ(s->playState(), 6);
}

// The check falls due while a piece that fits nowhere is held: it waits, so a preview under a
// finger that holds still stays, and runs 0.56 s after the piece is let go. The game is
// then over and no further piece is taken.
TEST_F(PlayScreen, GameOverCheckWaitsForTheHeldPieceAndRunsAfterTheRelease) {
    setBoard(
        {"1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1"});
    setTray(0, 9, 9); // a single cell, two 2 x 2 squares
    dragTo(0, 0, 1);
    h.advance(0.1f);
    Block* square = s->trayBlocks()[1];
    const pf::Vec2 grab = *PlayScreenProbe(*s).slotWorldPosition(1);
    h.down(grab);
    ASSERT_EQ(s->holdBlock(), square);
    h.advance(1.0f);
    EXPECT_EQ(s->playState(), 6) << "no game over while the piece is held";
    pf::Audio::record() = {};
    h.move(grab + pf::Vec2{0, 400});
    h.up(grab + pf::Vec2{0, 400});
    EXPECT_EQ(s->holdBlock(), nullptr);
    EXPECT_EQ(s->trayBlocks()[1], square);
    const auto& effects = pf::Audio::record().effects;
    EXPECT_NE(std::find(effects.begin(), effects.end(), "res/sound/Block_Misplacing_Sound.mp3"),
              effects.end());
    h.advance(0.5f);
    EXPECT_EQ(s->playState(), 6);
    h.advance(0.1f);
    EXPECT_EQ(s->playState(), 7) << "0.56 s after the return";
    EXPECT_TRUE(square->gray);
    EXPECT_EQ(square->position(), square->homePosition);
    h.down(*PlayScreenProbe(*s).slotWorldPosition(2));
    EXPECT_EQ(s->holdBlock(), nullptr) << "no pick once the game is over";
}
