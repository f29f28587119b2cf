// The move mode's slide on the screen: where every cell goes, how it gets there, and when the
// tray comes back.

#include "move_screen_fixture.hpp"
#include "movemode/rules/shift.hpp"

#include <cmath>

namespace movemode_test {
namespace {

using namespace rules;

const std::vector<std::string> kCorners = {"1......2", "........", "........", "....5...",
                                           "........", "........", "........", "3......4"};

std::vector<std::string> rowsWith(std::initializer_list<std::pair<int, const char*>> rows) {
    std::vector<std::string> out(8, "........");
    for (auto [r, text] : rows)
        out[r] = text;
    return out;
}

TEST_F(MoveScreen, EveryDirectionWrapsTheCellsAroundTheBoard) {
    const struct {
        int direction;
        std::vector<std::string> after;
    } cases[] = {
        {DirectionUp, rowsWith({{2, "....5..."}, {6, "3......4"}, {7, "1......2"}})},
        {DirectionLeft, rowsWith({{0, "......21"}, {3, "...5...."}, {7, "......43"}})},
        {DirectionDown, rowsWith({{0, "3......4"}, {1, "1......2"}, {4, "....5..."}})},
        {DirectionRight, rowsWith({{0, "21......"}, {3, ".....5.."}, {7, "43......"}})},
        {DirectionUpLeft, rowsWith({{2, "...5...."}, {6, "......43"}, {7, "......21"}})},
        {DirectionUpRight, rowsWith({{2, ".....5.."}, {6, "43......"}, {7, "21......"}})},
        {DirectionDownLeft, rowsWith({{0, "......43"}, {1, "......21"}, {4, "...5...."}})},
        // The corner (7, 7) going down-right lands on (0, 0).
        {DirectionDownRight, rowsWith({{0, "43......"}, {1, "21......"}, {4, ".....5.."}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("direction " + std::to_string(c.direction));
        setBoard(kCorners);
        s->moveDirection(c.direction);
        EXPECT_EQ(boardRows(), c.after) << "the model holds the cells on their new squares at once";
        h.advance(SHIFT_S);
        EXPECT_EQ(boardRows(), c.after);
        for (int r = 0; r < 8; ++r)
            for (int col = 0; col < 8; ++col)
                if (const UBlock* cell = s->board()[r][col]) {
                    EXPECT_EQ(cell->position(), s->cellCenters()[r][col]) << r << "," << col;
                    EXPECT_EQ(cell->row * 8 + cell->column, r * 8 + col);
                    EXPECT_EQ(s->model().cells[r][col], cell->getType() * 10 + UBlock::LOOK_BOARD)
                        << "the code goes with its cell";
                }
    }
}

TEST_F(MoveScreen, AFullBoardStaysFullAndNoDirectionLeavesEveryCellInPlace) {
    const std::vector<std::string> full = {"12345612", "23456123", "34561234", "45612345",
                                           "56123456", "61234561", "12345612", "23456123"};
    setBoard(full);
    s->moveDirection(DirectionUpRight);
    h.advance(SHIFT_S);
    EXPECT_EQ(s->model().bits(), ~Bitboard{0});
    EXPECT_EQ(boardRows()[7], "21234561") << "row 0 moved up-right: (0, c) is now (7, c + 1)";

    setBoard(kCorners);
    s->moveDirection(DirectionNone);
    h.advance(0.5f);
    EXPECT_EQ(s->board()[7][7]->position(), s->cellCenters()[7][7]) << "nothing moves on screen";
    h.advance(0.2f);
    EXPECT_EQ(boardRows(), kCorners);
}

// For 0.4 s every cell rests where it was; then it jumps to its entry point (a whole cell off its
// new centre horizontally, half a cell vertically) and slides in over 0.3 s.
TEST_F(MoveScreen, EachCellRestsThenSlidesInFromItsEntryPoint) {
    const struct {
        int direction;
        int fromRow, fromColumn, toRow, toColumn;
        pf::Vec2 entryOffset; // off the new centre, y up
    } cases[] = {
        {DirectionRight, 3, 7, 3, 0, {-107, 0}},         // wraps: it comes in from outside the left edge
        {DirectionUp, 0, 2, 7, 2, {0, -53.5f}},          // wraps: it rises from the bottom edge
        {DirectionDownRight, 7, 7, 0, 0, {-107, 53.5f}}, // both at once
        {DirectionLeft, 4, 4, 4, 3, {107, 0}},           // no wrap: from its old spot
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("direction " + std::to_string(c.direction));
        setBoard({});
        s->putBoardCell(c.fromRow, c.fromColumn, 36);
        const UBlock* cell = s->board()[c.fromRow][c.fromColumn];
        const pf::Vec2 from = s->cellCenters()[c.fromRow][c.fromColumn];
        const pf::Vec2 to = s->cellCenters()[c.toRow][c.toColumn];
        s->moveDirection(c.direction);
        ASSERT_EQ(s->board()[c.toRow][c.toColumn], cell);
        h.advance(0.38f);
        EXPECT_EQ(cell->position(), from) << "still resting";
        h.advance(0.17f); // 0.55 s: half-way through the slide
        const pf::Vec2 halfWay = to + c.entryOffset * 0.5f;
        EXPECT_NEAR(cell->position().x, halfWay.x, 7);
        EXPECT_NEAR(cell->position().y, halfWay.y, 7);
        h.advance(0.15f);
        EXPECT_EQ(cell->position(), to);
        h.advance(1);
    }
}

// One tray: the second drop draws a direction 0.3 s later, the third slides the board; the tray
// comes back only when the slide is over, and the game-over check after it.
TEST_F(MoveScreen, ATrayEndsWithTheSlideThenTheRefill) {
    setBoard({});
    setTray(0, 0, 0);
    s->changeDirection(DirectionDown);
    dragTo(0, 1, 1);
    h.advance(0.5f);
    EXPECT_EQ(s->currentDirection(), DirectionDown) << "no draw after the first piece";
    dragTo(1, 2, 2);
    h.advance(0.28f);
    EXPECT_EQ(s->currentDirection(), DirectionDown) << "the draw waits 0.3 s";
    h.advance(0.04f);
    const int drawn = s->currentDirection();
    EXPECT_GE(drawn, 1);
    EXPECT_LE(drawn, 8);
    EXPECT_EQ(pf::KeyValueStore::instance().getInt("currentDirection", -1), drawn);

    h.advance(1);
    dragTo(2, 3, 3);
    const DirectionStep step = directionStep(drawn);
    EXPECT_TRUE(s->shifting());
    for (int frame = 0; frame < 40; ++frame) { // up to 0.68 s: no tray yet, no verdict
        EXPECT_EQ(trayCount(), 0) << "frame " << frame;
        EXPECT_TRUE(s->shifting());
        h.frame();
    }
    h.advance(0.04f);
    EXPECT_EQ(trayCount(), 3);
    EXPECT_FALSE(s->shifting());
    for (int i : {1, 2, 3})
        EXPECT_NE(s->board()[wrapIndex(i + step.row)][wrapIndex(i + step.column)], nullptr) << i;
    EXPECT_EQ(s->playState(), rules::PLAYING);
}

TEST_F(MoveScreen, TheThirdPieceSoonAfterTheSecondSlidesTheOldWay) {
    setBoard({});
    setTray(0, 0, 0);
    s->changeDirection(DirectionUp);
    dragTo(0, 4, 4);
    dragTo(1, 4, 5);
    dragTo(2, 4, 6); // two frames after the second
    h.advance(SHIFT_S);
    EXPECT_EQ(occupancy()[3], "....###.") << "up: the old direction";
    EXPECT_EQ(occupancy()[4], "........");
    EXPECT_EQ(s->currentDirection(), pf::KeyValueStore::instance().getInt("currentDirection", -1))
        << "the draw came after, for the next tray";
}

// The last piece completes the only row: the row is cleared at once, the empty board slides, and
// the tray still comes back 0.7 s later.
TEST_F(MoveScreen, AnEmptyBoardSlidesAndTheTrayStillComesBack) {
    setBoard({"11111..."});
    setTray(0, 0, 0);
    s->changeDirection(DirectionLeft);
    dragTo(0, 0, 5);
    dragTo(1, 0, 6);
    h.advance(0.5f);
    dragTo(2, 0, 7);
    EXPECT_EQ(s->model().bits(), Bitboard{0});
    h.advance(0.68f);
    EXPECT_EQ(trayCount(), 0);
    h.advance(0.04f);
    EXPECT_EQ(trayCount(), 3);
    EXPECT_EQ(s->model().bits(), Bitboard{0});
}

// Holes no two side by side: after the slide only a single cell could fit anywhere. The new tray
// is judged on the slid board, after the refill.
TEST_F(MoveScreen, TheGameEndsOnlyAfterTheSlideAndTheRefill) {
    std::vector<std::string> rows(8, "11111111");
    for (int r = 0; r < 8; ++r)
        rows[r][r] = rows[r][(r + 4) % 8] = '.';
    setBoard(rows);
    setTray(0, 0, 0);
    dragTo(0, 0, 0);
    dragTo(1, 1, 1);
    h.advance(0.5f);
    dragTo(2, 2, 2);
    h.advance(0.68f);
    EXPECT_EQ(s->playState(), rules::PLAYING);
    h.advance(0.04f); // the refill
    ASSERT_EQ(trayCount(), 3);
    for (const Block* piece : s->trayBlocks())
        ASSERT_NE(piece->shapeId, 0) << "this seed must deal no single cell";
    EXPECT_EQ(s->playState(), rules::PLAYING);
    h.advance(0.1f);
    EXPECT_EQ(s->playState(), rules::GAME_OVER);
    h.advance(3.5f); // no rewarded ad is ready: straight to the results
    EXPECT_TRUE(s->gameEnd().results().node->isVisible());
}

// The announcement: every arrow slides 40 px along each moving axis, fading in then out, twice,
// in 1.6 s, under the board cells; only the 8 x 8 part shows.
TEST_F(MoveScreen, TheArrowsAnnounceTheDirectionTwice) {
    const struct {
        int direction;
        float rotation;
        pf::Vec2 start; // off the cell's centre
    } cases[] = {{DirectionUp, -90, {0, -20}},        {DirectionLeft, -180, {20, 0}},
                 {DirectionRight, 0, {-20, 0}},       {DirectionUpRight, -45, {-20, -20}},
                 {DirectionDownLeft, -225, {20, 20}}, {DirectionDownRight, -315, {-20, 20}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("direction " + std::to_string(c.direction));
        s->changeDirection(c.direction);
        EXPECT_EQ(pf::KeyValueStore::instance().getInt("currentDirection", -1), c.direction);
        const pf::Vec2 centre = s->cellCenters()[5][2];
        SPDirection* arrow = s->arrow(5, 2);
        ASSERT_NE(arrow, nullptr);
        EXPECT_TRUE(arrow->isVisible());
        EXPECT_FLOAT_EQ(arrow->rotation(), c.rotation);
        EXPECT_LT(arrow->localZOrder(), 1) << "under the cells";
        EXPECT_FALSE(s->arrow(8, 8)->isVisible());
        h.frame();
        EXPECT_LT(arrow->opacity(), 20);
        h.advance(0.4f - 1 / 60.0f);
        EXPECT_EQ(arrow->position(), centre - c.start);
        EXPECT_GT(arrow->opacity(), 240);
        h.advance(0.4f);
        EXPECT_LT(arrow->opacity(), 15);
        h.advance(0.4f);
        EXPECT_EQ(arrow->position(), centre - c.start) << "the second round";
        EXPECT_GT(arrow->opacity(), 240);
        h.advance(0.4f);
        EXPECT_EQ(arrow->opacity(), 0);
        EXPECT_TRUE(arrow->isVisible()) << "it stays, transparent, until the next change";
        h.advance(1);
        EXPECT_EQ(arrow->position(), centre - c.start);
    }
    s->changeDirection(DirectionNone);
    EXPECT_FALSE(s->arrow(5, 2)->isVisible());
}

} // namespace
} // namespace movemode_test
