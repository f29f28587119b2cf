// The end of a turn on the real play screen: the drop, the clear, the save 0.15 s later, the
// refill saved at once, the game-over check 0.76 s after a drop; the idle hint after 5 s.

#include "board/keys.hpp"
#include "board/script_probe.hpp"
#include "platform/base/file_writer.hpp"
#include "platform/base/files.hpp"
#include "play_screen_fixture.hpp"
#include "support/read_file.hpp"

#include <fstream>
#include <sstream>

using namespace board_test;

namespace {

std::string savedText() {
    pf::FileWriter::instance().flush(); // the saves made outside a frame land first
    return testing_support::readFile(pf::Files::instance().writableDir() + "qrnblockgame.json");
}

std::string piece(int shape, int slot) {
    return R"({"indexBlock":)" + std::to_string(shape) + R"(,"preIndex":)" + std::to_string(slot) + "}";
}

std::string cell(int code, int row, int column) {
    return R"({"color":)" + std::to_string(code) + R"(,"row":)" + std::to_string(row) + R"(,"column":)" +
           std::to_string(column) + "}";
}

const std::vector<std::string> CHECKERBOARD = {"1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1",
                                               "1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1"};

class Turn : public PlayScreen {
protected:
    // Ends any touch, so the idle time starts from 0 and no hint is blocked.
    void endIdle() {
        h.down(*PlayScreenProbe(*s).slotWorldPosition(0));
        h.cancel();
    }
    // The slot whose ghost is shown, and the cell under its origin.
    struct Ghost {
        int slot = EMPTY, row = -1, column = -1;
        bool operator==(const Ghost&) const = default;
    };
    Ghost ghost() const {
        for (int slot = 0; slot < GameScene::TRAY_SLOTS; ++slot)
            if (const Block* g = s->trayGhosts()[slot]; g && g->isVisible()) {
                const MapVec2 m = s->convertToMapPosition(g->position());
                return {slot, m.y, m.x};
            }
        return {};
    }
};

} // namespace

TEST_F(Turn, DropClearsSavesLaterRefillsSavesAtOnceAndChecksTheNewTray) {
    setBoard({"1111111."});
    setTray(0, 1, EMPTY);
    h.advance(0.5f);
    const std::string before = savedText();

    dragTo(0, 0, 7); // completes row 0
    EXPECT_EQ(s->model().bits(), 0u) << "the row is cleared at once";
    h.advance(0.13f);
    EXPECT_EQ(savedText(), before) << "not yet: the save waits 0.15 s";
    h.advance(0.04f);
    EXPECT_EQ(savedText(), R"({"blocks":[)" + piece(1, 1) + R"(],"boards":[]})");

    // The last piece closes the only two neighbouring free cells: a new tray is dealt and written
    // before the next frame, and 0.76 s after the release the check finds none of it fits.
    setBoard(
        {"..1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1"});
    h.advance(1.0f);
    const int refills = PlaySceneTestAccess::refillCount(*s);
    dragTo(1, 0, 1);
    ASSERT_NE(s->board()[0][0], nullptr);
    EXPECT_EQ(PlaySceneTestAccess::refillCount(*s), refills + 1);
    std::string blocks, boards;
    for (int slot = 0; slot < 3; ++slot) {
        ASSERT_NE(s->trayBlocks()[slot], nullptr);
        ASSERT_NE(s->trayBlocks()[slot]->shapeId, 0) << "this seed deals a single cell, which would fit";
        blocks += (slot ? "," : "") + piece(s->trayBlocks()[slot]->shapeId, slot);
    }
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (const UBlock* b = s->board()[r][c])
                boards += (boards.empty() ? "" : ",") + cell(b->originData, r, c);
    EXPECT_EQ(savedText(), R"({"blocks":[)" + blocks + R"(],"boards":[)" + boards + "]}");
    h.advance(0.7f);
    EXPECT_EQ(s->playState(), rules::PLAYING);
    h.advance(0.1f);
    EXPECT_EQ(s->playState(), rules::GAME_OVER) << "0.76 s after the release";
}

TEST_F(Turn, HintShowsTheBestLineCompletingMoveAfterFiveIdleSeconds) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int tray[3];
        Ghost expected;
    } cases[] = {
        {"a tie goes to the lower slot, then the upper row",
         {"1111111.", "", "", "", "", "", "", "1111111."},
         {1, 0, 0},
         {1, 0, 7}},
        {"a later slot completing more lines wins",
         {"", "", "", "111111..", "111111.."},
         {0, 1, 9},
         {2, 4, 7}},
        {"a tie within a row goes to the left column",
         {"1....1..", "1....1..", "1....1..", "........", "1....1..", "1....1..", "1....1..", "1....1.."},
         {0, 1, 1},
         {0, 3, 0}},
        {"no move completes a line: no hint", {"1.1.1...", "", "", "", "", "", "", ""}, {0, 1, 9}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setBoard(c.board);
        setTray(c.tray[0], c.tray[1], c.tray[2]);
        endIdle();
        h.advance(4.9f);
        EXPECT_EQ(ghost(), Ghost{}) << "not before 5 s";
        h.advance(0.2f);
        EXPECT_EQ(ghost(), c.expected);
        if (c.expected == Ghost{}) {
            h.advance(30);
            EXPECT_EQ(ghost(), Ghost{}) << "however long the wait";
        } else {
            EXPECT_TRUE(PlaySceneTestAccess::hintBlocked(*s));
        }
    }
}

TEST_F(Turn, TouchHidesTheHintWhichWaitsForTheTouchToEndAndFiveMoreSeconds) {
    setBoard({"1111111."});
    setTray(0, 0, 0);
    endIdle();
    h.advance(5.1f);
    ASSERT_EQ(ghost(), (Ghost{0, 0, 7}));
    h.down(*PlayScreenProbe(*s).slotWorldPosition(1));
    EXPECT_EQ(ghost(), Ghost{}) << "the touch hides it";
    h.advance(12);
    EXPECT_EQ(ghost(), Ghost{}) << "not while the finger is down";
    const pf::Vec2 off = *PlayScreenProbe(*s).slotWorldPosition(1) - pf::Vec2{0, 150};
    h.move(off);
    h.up(off); // below the board: back to the slot
    h.advance(4.9f);
    EXPECT_EQ(ghost(), Ghost{});
    h.advance(0.2f);
    EXPECT_EQ(ghost(), (Ghost{0, 0, 7}));
    h.advance(12);
    EXPECT_EQ(ghost(), (Ghost{0, 0, 7})) << "shown once: it stays, and no second search moves it";
}
