// The rotate booster on the real classic screen: tap-to-turn through the successor table within
// the stock, the cost label, the free undo on switching off, the charge on a placement, and the
// refill by rewarded ad once per game.

#include "board/script_probe.hpp"
#include "bridge/bridge.hpp"
#include "classic_fixture.hpp"

using namespace classic_test;

class Rotate : public ClassicScreen {
protected:
    void switchRotate() { tapNode("btn_r"); }
};

TEST_F(Rotate, TapTurnsAPieceThroughItsSuccessorsAndAPieceTurnedRoundCountsAsUnturned) {
    enterGame();
    clearBoard();
    setTray(3, 10, 0);
    switchRotate();
    ASSERT_TRUE(s->rotateMode());
    EXPECT_TRUE(shown("BitmapFontLabel_2"));
    EXPECT_EQ(text("BitmapFontLabel_2"), "3");
    EXPECT_EQ(node<pf::Button>("btn_r")->normalPicture(), "btn_r_on.png");
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_TRUE(shown("ani_rotate_loop_" + std::to_string(slot))) << slot;

    // 3 -> 4 -> 3: the three-bar turns flat and back.
    const int colour = s->trayBlocks()[0]->colorCode;
    tapSlot(0);
    EXPECT_EQ(shapeIn(0), 4);
    EXPECT_EQ(text("BitmapFontLabel_reduce"), "-1");
    const Block* turned = s->trayBlocks()[0];
    EXPECT_EQ(turned->colorCode, colour);
    EXPECT_EQ(turned->name(), "preBlock0");
    EXPECT_EQ(turned->localZOrder(), 0);
    EXPECT_FLOAT_EQ(turned->scale(), 0.5f) << "at its tray size at once";
    EXPECT_EQ(turned->position(), turned->homePosition);
    EXPECT_FALSE(s->trayPreviews()[0]->isVisible());
    EXPECT_EQ(s->trayPreviews()[0]->colorCode, colour / 10 * 10 + 9);
    EXPECT_EQ(s->trayGhosts()[0]->colorCode, 5);
    EXPECT_EQ(s->trayPreviews()[0]->shapeId, 4);
    EXPECT_EQ(s->holdBlock(), nullptr);

    // 10 -> 11 -> 12: two pieces turned.
    tapSlot(1);
    tapSlot(1);
    EXPECT_EQ(shapeIn(1), 12);
    EXPECT_EQ(text("BitmapFontLabel_reduce"), "-2");
    tapSlot(0);
    EXPECT_EQ(shapeIn(0), 3);
    EXPECT_EQ(text("BitmapFontLabel_reduce"), "-1") << "back to its shape: unturned";
    EXPECT_EQ(s->rotationsPending(), 1);
    EXPECT_EQ(keys::get(keys::refreshBtnCount), 3) << "nothing is charged before a placement";
}

// A press on a piece in rotate mode becomes a drag after 0.5 s held, or once the finger has moved
// more than 20 points on either axis; before that a release is a tap.
TEST_F(Rotate, APressBecomesADragAfterHalfASecondOrTwentyPoints) {
    enterGame();
    clearBoard();
    setTray(3, 10, 0);
    switchRotate();
    ASSERT_TRUE(s->rotateMode());
    const pf::Vec2 at = *PlayScreenProbe(*s).slotWorldPosition(2);

    h.down(at);
    h.advance(0.45f);
    EXPECT_FALSE(PlaySceneTestAccess::rotateDragStarted(*s));
    EXPECT_FALSE(s->trayBlocks()[2]->lifted);
    h.advance(0.1f);
    EXPECT_TRUE(PlaySceneTestAccess::rotateDragStarted(*s)) << "the long press";
    EXPECT_TRUE(s->trayBlocks()[2]->lifted);
    h.cancel();
    h.advance(0.1f);

    struct Case {
        pf::Vec2 move;
        bool drags;
    } moves[] = {{{19.9f, 0}, false},
                 {{0, -19.9f}, false},
                 {{20.1f, 0}, true},
                 {{0, 20.1f}, true},
                 {{-15, -21}, true}};
    for (const Case& c : moves) {
        SCOPED_TRACE(testing::Message() << c.move.x << "," << c.move.y);
        h.down(at);
        h.move(at + c.move * 0.5f);
        h.move(at + c.move);
        EXPECT_EQ(PlaySceneTestAccess::rotateDragStarted(*s), c.drags);
        h.cancel();
        h.advance(0.1f);
    }
    EXPECT_FALSE(s->isScheduled("popUpPressingBlock11")) << "no long press outlives its touch";
}

TEST_F(Rotate, WithOneRotationLeftOnlyThePieceAlreadyTurnedTurnsAgain) {
    enterGame(1);
    clearBoard();
    setTray(5, 14, 20);
    switchRotate();
    tapSlot(0);
    EXPECT_EQ(shapeIn(0), 6);
    tapSlot(1);
    EXPECT_EQ(shapeIn(1), 14) << "the stock is spent on slot 0";
    EXPECT_EQ(s->holdBlock(), nullptr) << "the refused piece is let go";
    for (int expected : {7, 8, 5, 6}) {
        tapSlot(0);
        EXPECT_EQ(shapeIn(0), expected);
    }
    tapSlot(0);
    tapSlot(0);
    tapSlot(0); // 7, 8, 5: unturned again
    EXPECT_EQ(shapeIn(0), 5);
    tapSlot(2);
    EXPECT_EQ(shapeIn(2), 21) << "with slot 0 back to its shape another piece may turn";
    EXPECT_EQ(text("BitmapFontLabel_reduce"), "-1");
}

TEST_F(Rotate, SwitchingOffRestoresTheShapesAtNoCost) {
    enterGame();
    clearBoard();
    setTray(1, 29, 9);
    switchRotate();
    tapSlot(0);
    tapSlot(1);
    ASSERT_EQ(shapeIn(0), 2);
    ASSERT_EQ(shapeIn(1), 30);
    switchRotate();
    EXPECT_FALSE(s->rotateMode());
    EXPECT_EQ(shapeIn(0), 1);
    EXPECT_EQ(shapeIn(1), 29);
    EXPECT_EQ(shapeIn(2), 9);
    EXPECT_EQ(keys::get(keys::refreshBtnCount), 3);
    EXPECT_EQ(s->rotationsLeft(), 3);
    EXPECT_FALSE(shown("BitmapFontLabel_2"));
    EXPECT_FALSE(shown("BitmapFontLabel_reduce"));
    EXPECT_EQ(node<pf::Button>("btn_r")->normalPicture(), "btn_r_off.png");
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_FALSE(shown("ani_rotate_loop_" + std::to_string(slot))) << slot;
}

TEST_F(Rotate, PlacementChargesTheTurnedPiecesWhicheverPieceIsPlaced) {
    struct Case {
        const char* what;
        int placedSlot;
        int left;
    } cases[] = {
        {"the unturned piece placed", 2, 1},
        {"a turned piece placed", 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        enterGame(3);
        clearBoard();
        setTray(1, 3, 0);
        switchRotate();
        tapSlot(0);
        tapSlot(1);
        dragTo(c.placedSlot, 4, 4);
        EXPECT_EQ(shapeIn(c.placedSlot), EMPTY) << "placed";
        EXPECT_FALSE(s->rotateMode());
        EXPECT_EQ(keys::get(keys::refreshBtnCount), c.left);
        for (int slot : {0, 1}) {
            if (slot == c.placedSlot) continue;
            EXPECT_EQ(shapeIn(slot), slot == 0 ? 2 : 4) << "keeps its new shape";
        }
        EXPECT_FALSE(shown("BitmapFontLabel_reduce"));
    }
}

TEST_F(Rotate, UsedUpStockIsRefilledByARewardedAdOncePerGame) {
    enterGame(1);
    clearBoard();
    setTray(1, 3, 0);
    switchRotate();
    tapSlot(0);
    dragTo(2, 4, 4);
    ASSERT_EQ(keys::get(keys::refreshBtnCount), 0);
    EXPECT_FALSE(shown("btn_r"));
    ASSERT_TRUE(shown("btn_r_ad"));
    auto* refill = node<pf::Button>("btn_r_ad");
    EXPECT_TRUE(refill->isEnabled());
    EXPECT_TRUE(refill->isBright());

    // Closed early: no reward, the offer stays.
    tapNode(refill);
    EXPECT_EQ(s->gameEnd().pendingReward(), 5);
    EXPECT_EQ(hostCalls("showRewarded"), 1);
    bridge::rewardedClosed(false);
    EXPECT_EQ(keys::get(keys::refreshBtnCount), 0);
    EXPECT_TRUE(shown("btn_r_ad"));

    tapNode(refill);
    bridge::rewardedClosed(true);
    EXPECT_EQ(keys::get(keys::refreshBtnCount), 3);
    EXPECT_EQ(keys::get(keys::curRewardRefreshCount), 1);
    EXPECT_EQ(keys::get(keys::curUseCount), 1);
    EXPECT_TRUE(shown("btn_r"));
    EXPECT_FALSE(shown("btn_r_ad"));

    // Spend the three again: the refill is not offered a second time, ready ad or not.
    setTray(1, 3, 5);
    switchRotate();
    tapSlot(0);
    tapSlot(1);
    tapSlot(2);
    dragTo(0, 1, 1);
    ASSERT_EQ(keys::get(keys::refreshBtnCount), 0);
    ASSERT_TRUE(shown("btn_r_ad"));
    EXPECT_FALSE(refill->isEnabled());
    EXPECT_FALSE(refill->isBright());
    h.advance(0.1f);
    EXPECT_FALSE(refill->isEnabled()) << "the per-frame refresh keeps it off";
}

TEST_F(Rotate, RefillButtonFollowsTheAdsReadinessFrameByFrame) {
    enterGame(0, false);
    auto* refill = node<pf::Button>("btn_r_ad");
    ASSERT_TRUE(shown("btn_r_ad"));
    EXPECT_FALSE(refill->isEnabled());
    h.advance(2.0f); // the screen has run past 2 s
    rewardedReady(true);
    h.frame();
    EXPECT_TRUE(refill->isEnabled());
    rewardedReady(false);
    h.frame();
    EXPECT_FALSE(refill->isEnabled());
}

TEST_F(Rotate, SwitchingOffTestsForTheEndOfTheGame0_76sLaterAndNotWhileRotating) {
    enterGame(3, false);
    for (int r = 0; r < rules::kBoardSize; ++r) // one free cell: no domino fits
        for (int c = 0; c < rules::kBoardSize; ++c)
            if (r != 0 || c != 0) s->putBoardCell(r, c, 16);
    setTray(1, 2, 1);
    switchRotate();
    tapSlot(0);
    const pf::Vec2 grab =
        *PlayScreenProbe(*s).slotWorldPosition(1); // a drag let go off the board goes back...
    h.down(grab);
    h.move(grab + pf::Vec2{0, 40});
    h.frame();
    h.up(grab + pf::Vec2{0, 40});
    h.advance(1.0f);
    EXPECT_EQ(s->playState(), rules::PLAYING) << "...and the check waits while rotating";
    switchRotate();
    h.advance(0.7f);
    EXPECT_EQ(s->playState(), rules::PLAYING);
    h.advance(0.1f);
    EXPECT_EQ(s->playState(), rules::GAME_OVER);
}

// At rest the button carries the turns left, so it never reads as spent while some are left;
// switched on, the stock label takes over; with none left the refill button shows instead.
TEST_F(Rotate, AtRestTheButtonShowsTheTurnsLeft) {
    enterGame(3);
    clearBoard();
    setTray(3, 0, 0);
    EXPECT_TRUE(shown("btn_r_stock"));
    EXPECT_EQ(text("btn_r_stock"), "3");
    switchRotate();
    EXPECT_FALSE(shown("btn_r_stock"));
    EXPECT_EQ(text("BitmapFontLabel_2"), "3");
    tapSlot(0);
    dragTo(0, 4, 4); // the turn is charged
    ASSERT_FALSE(s->rotateMode());
    EXPECT_TRUE(shown("btn_r_stock"));
    EXPECT_EQ(text("btn_r_stock"), "2");

    enterGame(0);
    EXPECT_TRUE(shown("btn_r_ad"));
    EXPECT_FALSE(shown("btn_r_stock"));
}
