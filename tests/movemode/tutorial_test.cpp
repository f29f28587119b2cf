// The move-mode tutorial: three guided placements on its own boards, the slides going on as in
// play but always to the right and with no tray after them, then the banner, a tray judged on the
// whole board and a save that holds every cell, although the last slide is still running.

#include "board/piece_fit.hpp"
#include "board/saved_game.hpp"
#include "board/script_probe.hpp"
#include "move_screen_fixture.hpp"
#include "movemode/rules/shift.hpp"
#include "platform/base/files.hpp"
#include "platform/scene/find_node.hpp"

namespace movemode_test {
namespace {

class MoveTutorial : public MoveScreen {
protected:
    MoveTutorial() { tutorial = true; }

    // Picks up the piece of `slot` if the tutorial lets it; true when it is held (then let go).
    bool mayPickUp(int slot) {
        if (!s->trayBlocks()[slot]) return false;
        h.down(*PlayScreenProbe(*s).slotWorldPosition(slot));
        const bool held = s->holdBlock() != nullptr;
        h.up(*PlayScreenProbe(*s).slotWorldPosition(slot));
        h.advance(0.1f);
        return held;
    }
    pf::Node* hand() const {
        pf::Node* root = pf::findNode(s, "MainScene_subsys");
        return root ? root->getChildByTag(1111) : nullptr;
    }
};

TEST_F(MoveTutorial, ThreeGuidedPlacementsThenTheBannerAndAGameThatGoesOn) {
    ASSERT_TRUE(s->noviceGuide());
    EXPECT_EQ(s->guideStep(), 0);
    EXPECT_EQ(occupancy(), (std::vector<std::string>{"........", "..######", "..######", "........",
                                                     "..#####.", "......##", ".......#", "..######"}));
    ASSERT_EQ(s->trayBlocks()[0], nullptr);
    EXPECT_EQ(s->trayBlocks()[1]->shapeId, 9);
    EXPECT_EQ(s->trayBlocks()[2]->shapeId, 1);
    ASSERT_NE(hand(), nullptr);
    EXPECT_TRUE(s->trayGhosts()[1]->isVisible());
    EXPECT_EQ(s->trayGhosts()[1]->position(), s->cellCenters()[2][1]);

    // Step 0: only the middle piece, and only onto its spot.
    EXPECT_FALSE(mayPickUp(2));
    dragTo(1, 5, 5);
    EXPECT_NE(s->trayBlocks()[1], nullptr) << "off the spot it goes back";
    EXPECT_EQ(s->guideStep(), 0);
    dragTo(1, 2, 1);
    EXPECT_EQ(s->guideStep(), 1);
    EXPECT_EQ(occupancy()[1], "........") << "rows 1 and 2 are complete and cleared";
    h.advance(0.35f);
    EXPECT_EQ(s->currentDirection(), rules::DirectionRight) << "one piece left: the draw, always right";
    EXPECT_TRUE(s->arrow(3, 3)->isVisible());
    h.advance(0.3f);

    // Step 1: only the right-hand piece. It empties the tray: the board slides right, no tray comes.
    EXPECT_FALSE(mayPickUp(0));
    dragTo(2, 7, 1);
    EXPECT_EQ(s->guideStep(), 2);
    EXPECT_TRUE(s->shifting());
    EXPECT_EQ(occupancy()[4], "...#####") << "row 4 moved one to the right";
    EXPECT_EQ(occupancy()[5], "#......#") << "and row 5 wrapped around";
    h.advance(1.1f);
    EXPECT_EQ(trayCount(), 0) << "a slide in the tutorial brings no tray";
    h.advance(0.2f); // 0.5 + 0.7 s after the placement: the third step's tray
    ASSERT_NE(s->trayBlocks()[1], nullptr);
    EXPECT_EQ(s->trayBlocks()[1]->shapeId, 4);
    EXPECT_EQ(trayCount(), 1);

    // Step 2: the middle piece onto (4, 1) completes row 4; the tray is empty: another slide right.
    EXPECT_FALSE(mayPickUp(0));
    const int score = s->score();
    dragTo(1, 4, 1);
    EXPECT_EQ(s->guideStep(), 3);
    EXPECT_GT(s->score(), score);
    EXPECT_FALSE(mayPickUp(0));
    const std::vector<std::string> slid = occupancy();
    h.advance(0.5f);

    // The end falls inside that slide: every cell is saved on its new square, and the new tray is
    // judged on the whole board.
    EXPECT_FALSE(s->noviceGuide());
    EXPECT_TRUE(s->tutorialBanner().node->isVisible());
    EXPECT_EQ(trayCount(), 3);
    EXPECT_TRUE(pf::KeyValueStore::instance().getBool("isFinishGuide1New", false));
    EXPECT_FALSE(pf::KeyValueStore::instance().getBool("isNewGameNew", true));
    const auto saved =
        savedgame::readGameData(pf::Files::instance().writableDir() + "specialqrnblockgame.json");
    ASSERT_TRUE(saved);
    std::vector<std::string> savedRows(8, "........");
    for (const savedgame::Cell& c : saved->game.boards)
        savedRows[c.row][c.column] = '#';
    EXPECT_EQ(savedRows, slid);
    EXPECT_EQ(saved->game.blocks.size(), 3u);
    h.advance(0.3f);
    for (const Block* piece : s->trayBlocks())
        EXPECT_EQ(piece->gray, !piece_fit::anywhere(s->model().bits(), piece)) << "shape " << piece->shapeId;
    EXPECT_EQ(pf::KeyValueStore::instance().getInt("coinNew", -1), s->score())
        << "the tutorial's points stay, stored for a resume";

    // Play goes on as a normal game.
    h.advance(3);
    EXPECT_FALSE(s->tutorialBanner().node->isVisible()) << "the banner hides when its animation ends";
    EXPECT_FALSE(s->shifting()) << "the last slide is over";
    tapNamed(s, "btn_pause");
    EXPECT_TRUE(s->paused()) << "the pause button works before any piece is played";
    tapNamed(s, "btn_close");
    h.advance(1);
    EXPECT_TRUE(mayPickUp(0));
}

// The second guided piece placed before the draw 0.3 s after the first: the slide must still go
// right, or the third piece finds its spot taken and the tutorial can never end.
TEST_F(MoveTutorial, QuickSecondPlacementStillSlidesRightAndTheTutorialEnds) {
    dragTo(1, 2, 1);
    h.advance(0.1f);
    dragTo(2, 7, 1);
    EXPECT_EQ(occupancy()[4], "...#####") << "row 4 moved one to the right";
    h.advance(1.3f);
    ASSERT_NE(s->trayBlocks()[1], nullptr);
    dragTo(1, 4, 1);
    EXPECT_EQ(s->guideStep(), 3);
    h.advance(0.6f);
    EXPECT_FALSE(s->noviceGuide());
}

} // namespace
} // namespace movemode_test
