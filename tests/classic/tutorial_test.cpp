// The first launch's tutorial on the real classic screen: its boards, the pointing hand, the
// middle-slot gate and the target, the popup after the third placement and its OK button; and the
// report of a new game number.

#include "board/script_probe.hpp"
#include "classic_fixture.hpp"
#include "platform/base/files.hpp"

#include <cmath>

using namespace classic_test;

namespace {

float distance(pf::Vec2 a, pf::Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

int cellCount(const GameScene& s) {
    int n = 0;
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c)
            n += s.board()[r][c] != nullptr;
    return n;
}

} // namespace

class Tutorial : public ClassicScreen {
protected:
    pf::Node* hand() const { return s->getChildByName("MainScene")->getChildByTag(1111); }
};

TEST_F(Tutorial, FirstLaunchShowsGuideZeroWithTheHandAndTakesOnlyTheMiddlePieceOntoItsTarget) {
    enter();
    ASSERT_TRUE(s->noviceGuide());
    EXPECT_EQ(s->guideStep(), 0);
    // guide0: row 5 full but for column 3, and a vertical domino in the middle slot.
    const int row5[] = {36, 16, 46, EMPTY, 56, 26, 66, 36};
    for (int c = 0; c < 8; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(s->board()[5][c] ? s->board()[5][c]->originData : EMPTY, row5[c]);
    }
    EXPECT_EQ(cellCount(*s), 7);
    EXPECT_EQ(shapeIn(0), EMPTY);
    EXPECT_EQ(shapeIn(1), 2);
    EXPECT_EQ(shapeIn(2), EMPTY);
    EXPECT_FALSE(shown("btn_r"));
    EXPECT_FALSE(shown("btn_r_ad"));

    // The hand: from the middle slot to cell (4, 3) in 1.5 s, again and again. 0.5 s have run.
    pf::Node* h1 = hand();
    ASSERT_NE(h1, nullptr);
    EXPECT_FLOAT_EQ(h1->scale(), 1.2f);
    EXPECT_EQ(h1->anchorPoint(), pf::Vec2(0.05f, 0.82f));
    EXPECT_EQ(h1->localZOrder(), 52);
    const pf::Vec2 from = s->trayAnchors()[1], to = s->cellCenters()[4][3];
    const pf::Vec2 halfway = from + (to - from) * 0.5f;
    const float frameStep = distance(from, to) / 90;
    h.advance(0.25f);
    EXPECT_LT(distance(h1->worldPosition(), halfway), frameStep);
    h.advance(1.5f);
    EXPECT_LT(distance(h1->worldPosition(), halfway), frameStep) << "a second pass";
    h.advance(0.75f - 1.0f / 60);
    EXPECT_LT(distance(h1->worldPosition(), to), frameStep);

    // Only the middle slot's piece is taken, even with pieces beside it.
    s->flushPreblock(0, 0);
    s->flushPreblock(2, 0);
    h.advance(0.35f);
    for (int slot : {0, 2}) {
        h.down(*PlayScreenProbe(*s).slotWorldPosition(slot));
        EXPECT_EQ(s->holdBlock(), nullptr) << slot;
        h.cancel();
    }
    s->clearSlot(0);
    s->clearSlot(2);

    // Let go on a free spot that is not the target: no preview there, back to the tray, same step.
    const pf::Vec2 grab = *PlayScreenProbe(*s).slotWorldPosition(1);
    h.down(grab);
    ASSERT_NE(s->holdBlock(), nullptr);
    const pf::Vec2 over = grab + (s->cellCenters()[2][2] - s->holdBlock()->position());
    h.move(over);
    h.frame();
    EXPECT_FALSE(s->trayPreviews()[1]->isVisible());
    h.up(over);
    h.advance(0.1f);
    EXPECT_EQ(s->guideStep(), 0);
    EXPECT_EQ(cellCount(*s), 7);
    EXPECT_EQ(shapeIn(1), 2);
    EXPECT_EQ(s->holdBlock(), nullptr);

    // On the target the piece is placed and completes row 5.
    dragTo(1, 5, 3);
    EXPECT_EQ(s->guideStep(), 1);
    EXPECT_EQ(hand(), nullptr) << "the hand goes with the placement";
    EXPECT_EQ(shapeIn(1), EMPTY);
}

// The hand steps aside while the player holds the piece, whether the touch ends in a return, a
// cancel or a drop elsewhere, and shows again once the piece is back in the tray.
TEST_F(Tutorial, TheHandIsHiddenWhileAPieceIsHeld) {
    enter();
    ASSERT_NE(hand(), nullptr);
    const pf::Vec2 grab = *PlayScreenProbe(*s).slotWorldPosition(1);
    const pf::Vec2 elsewhere = grab + pf::Vec2{0, 300} + (s->cellCenters()[1][1] - s->cellCenters()[7][3]);
    for (const char* ending : {"let go over the tray", "cancelled", "let go off the target"}) {
        SCOPED_TRACE(ending);
        EXPECT_TRUE(hand()->isVisible());
        h.down(grab);
        ASSERT_NE(s->holdBlock(), nullptr);
        h.frame();
        EXPECT_FALSE(hand()->isVisible()) << "picked up";
        h.move(elsewhere);
        h.advance(0.5f);
        EXPECT_FALSE(hand()->isVisible()) << "dragged";
        if (std::string(ending) == "cancelled")
            h.cancel();
        else
            h.up(std::string(ending) == "let go over the tray" ? grab : elsewhere);
        h.advance(0.1f);
        ASSERT_EQ(s->holdBlock(), nullptr);
        EXPECT_TRUE(hand()->isVisible()) << "back in the tray";
    }
}

TEST_F(Tutorial, ThirdPlacementShowsTheRotateButtonThenTheTrayAndPopupAndOkStartsTheGameAtZero) {
    enter();
    dragTo(1, 5, 3);
    h.advance(0.5f);
    // guide1 joins what guide0 left: the domino's top cell at (4, 3).
    EXPECT_EQ(shapeIn(1), 3);
    EXPECT_EQ(cellCount(*s), 1 + 5);
    ASSERT_NE(hand(), nullptr);
    h.advance(1.5f - 2.0f / 60);
    EXPECT_LT(distance(hand()->worldPosition(), s->cellCenters()[4][4]), 10.0f);
    dragTo(1, 5, 4);
    EXPECT_EQ(s->guideStep(), 2);
    EXPECT_FALSE(shown("btn_r"));
    h.advance(0.5f);
    EXPECT_EQ(shapeIn(1), 5);
    dragTo(1, 5, 4);
    EXPECT_EQ(s->guideStep(), 3);
    EXPECT_TRUE(shown("btn_r")) << "after the third placement";
    EXPECT_FALSE(shown("btn_r_ad"));
    const int scoreBefore = s->score();
    EXPECT_GT(scoreBefore, 0);
    EXPECT_GT(s->scoreBoard().best(), 0);

    h.advance(0.5f + 1.7f - 0.1f);
    EXPECT_FALSE(shown("popup_tut"));
    EXPECT_EQ(shapeIn(0), EMPTY);
    h.advance(0.2f);
    EXPECT_TRUE(shown("popup_tut"));
    EXPECT_EQ(s->guideStep(), 4);
    EXPECT_EQ(PlaySceneTestAccess::refillCount(*s), 1);
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_NE(shapeIn(slot), EMPTY) << slot;
    h.down(*PlayScreenProbe(*s).slotWorldPosition(1));
    EXPECT_EQ(s->holdBlock(), nullptr) << "no pick while the popup waits";
    h.cancel();
    EXPECT_FALSE(keys::get(keys::isFinishGuide));

    const std::string saved = pf::Files::instance().writableDir() + "qrnblockgame.json";
    EXPECT_FALSE(pf::Files::instance().exists(saved)) << "the tutorial writes no saved game";
    pf::Audio::record().effects.clear();
    const int banners = hostCalls("showBanner");
    tapNode("btn_n_ok");
    EXPECT_TRUE(pf::Files::instance().exists(saved));
    EXPECT_FALSE(s->noviceGuide());
    EXPECT_TRUE(keys::get(keys::isFinishGuide));
    EXPECT_FALSE(keys::get(keys::isNewGame));
    EXPECT_EQ(s->score(), 0);
    EXPECT_EQ(s->scoreBoard().best(), 0);
    EXPECT_EQ(keys::get(keys::coin), 0);
    EXPECT_EQ(keys::get(keys::recordCoin), 0);
    EXPECT_EQ(text("BitmapFontLabel"), "0");
    EXPECT_EQ(text("BitmapFontLabel_1"), "0");
    EXPECT_FALSE(node<pf::Button>("btn_n_ok")->isEnabled());
    const auto& effects = pf::Audio::record().effects;
    EXPECT_EQ(std::count(effects.begin(), effects.end(), "res/sound/btn_pause.mp3"), 1);
    EXPECT_EQ(hostCalls("showBanner"), banners);
    h.advance(0.55f);
    EXPECT_EQ(hostCalls("showBanner"), banners + 1);

    // The game goes on from the tutorial's board with the tray it dealt.
    h.down(*PlayScreenProbe(*s).slotWorldPosition(0));
    EXPECT_NE(s->holdBlock(), nullptr);
    h.cancel();
}

TEST_F(Tutorial, IsDueOnlyInTheFirstGameUntilFinished) {
    struct Case {
        const char* what;
        int gameLevel;
        bool finished;
        bool due;
    } cases[] = {
        {"first game", 1, false, true},
        {"first game, tutorial done", 1, true, false},
        {"second game", 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keys::set(keys::gameLevel11, c.gameLevel);
        keys::set(keys::isFinishGuide, c.finished);
        enter();
        EXPECT_EQ(s->noviceGuide(), c.due);
        EXPECT_EQ(hand() != nullptr, c.due);
    }
}

TEST_F(Tutorial, NewGameNumberIsReportedOnceAndStartLevelOnEveryVisit) {
    struct Case {
        const char* what;
        int gameLevel, reported;
        bool reports;
    } cases[] = {
        {"a new game number", 3, 2, true},
        {"the number already reported", 3, 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        keys::set(keys::gameLevel11, c.gameLevel);
        keys::set(keys::curLevel11, c.reported);
        pf::Log::clearRecent();
        h.host().clearCalls();
        enter();
        EXPECT_EQ(testing_support::logged("levelRetention level 3"), c.reports);
        EXPECT_EQ(keys::get(keys::curLevel11), 3);
        EXPECT_EQ(hostCalls("startLevel"), 1);
    }
}
