// The end of a game's part on its own, on a bare scene: the offer's lock and its countdown, the
// result panel's lock, a leave cut short by the next showing, the panel's rolling score and the
// reward settled once.

#include "board/game_end.hpp"
#include "board/mode_profile.hpp"
#include "part_fixture.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"

namespace {

// Drives GameEnd without a play screen: the fixture builds its popups and buttons on a bare scene,
// and the callbacks only record answers, play-again presses and countdowns run out. A test shows a
// panel, taps it or calls GameEnd directly, moves time with h.advance, and reads those records
// beside the panel's own state.
class EndOfGame : public board_test::PartOnABareScene {
protected:
    void SetUp() override {
        PartOnABareScene::SetUp();
        end.buildPopups(scene.get(), layout, [this](bool watch) { answers.push_back(watch); });
        end.buildButtons(
            scene.get(), [this] { ++playAgains; }, [] { return 0; });
        end.place();
        end.reset(layout, [this] { ++ranOut; });
        ASSERT_NE(end.results().node, nullptr);
        ASSERT_NE(end.offer().node, nullptr);
    }
    // Taps the centre of the button's world box through the harness instead of calling its
    // handler. When the button is missing, the assertion leaves this function before the null
    // pointer is used.
    void tap(ui::Panel& panel, const char* name) {
        pf::Node* button = pf::findNode(panel.node, name);
        ASSERT_NE(button, nullptr) << name;
        const pf::Rect box = button->worldBoundingBox();
        h.tap({box.midX(), box.midY()});
    }
    std::string scoreShown() const {
        auto* label = dynamic_cast<pf::Label*>(pf::findNode(end.results().node, "BitmapFontLabel_4"));
        return label ? label->text() : "<none>";
    }

    const std::string layout = ModeProfile::classic().gameOverLayout;
    GameEnd end;
    std::vector<bool> answers;
    int playAgains = 0, ranOut = 0;
};

TEST_F(EndOfGame, TheOfferIsAnsweredOnceAndUnlockedWhenItHasLeft) {
    showPanel(end.offer());
    h.advance(0.5f);
    EXPECT_TRUE(end.answerOffer());
    EXPECT_FALSE(end.answerOffer()) << "a second answer while it leaves";
    end.closeOffer();
    h.advance(0.6f);
    EXPECT_FALSE(end.offer().shown());
    // The lock outlasts closeOffer: only after the leave has ended does this read false, ready for
    // the next offer.
    EXPECT_FALSE(end.offerAnswered());
    EXPECT_EQ(ranOut, 0);
}

TEST_F(EndOfGame, TheOffersButtonsAnswerOnceAndTheAdOneSetsTheRevive) {
    for (const char* button : {"btn_close", "btn_n_ad"}) {
        SCOPED_TRACE(button);
        answers.clear();
        showPanel(end.offer());
        h.advance(0.5f);
        tap(end.offer(), button);
        // The offer is already leaving here, so these two taps must add nothing: answers stays
        // {false} after btn_close and {true} after btn_n_ad.
        tap(end.offer(), "btn_close");
        tap(end.offer(), "btn_n_ad");
        const bool watched = std::string(button) == "btn_n_ad";
        EXPECT_EQ(answers, std::vector<bool>{watched});
        EXPECT_EQ(end.takeReward(), watched ? GameEnd::REWARD_REVIVE : 0);
        h.advance(0.6f);
        EXPECT_FALSE(end.offer().shown());
    }
}

TEST_F(EndOfGame, ACountdownRunOutEndsTheGameOnce) {
    showPanel(end.offer());
    h.advance(5.2f); // the countdown's "in"
    EXPECT_EQ(ranOut, 1);
    EXPECT_FALSE(end.answerOffer()) << "it counts as answered";
    h.advance(0.6f);
    EXPECT_FALSE(end.offer().shown());
    EXPECT_EQ(ranOut, 1);
}

TEST_F(EndOfGame, PlayAgainLeavesOnceAndTheNextShowingEndsALeaveCutShort) {
    for (bool cutShort : {false, true}) {
        SCOPED_TRACE(cutShort ? "cut short by the next showing" : "left to end");
        playAgains = 0;
        end.showResults(false, false);
        h.advance(0.5f);
        tap(end.results(), "btn_result");
        tap(end.results(), "btn_result");
        EXPECT_EQ(playAgains, 1);
        EXPECT_FALSE(end.leaveResults());
        EXPECT_TRUE(end.resultsLeaving());
        if (cutShort) {
            h.advance(0.1f);
            // This comes 0.1 s into a leave of 0.33 s, so reset itself has to hide the panel and
            // clear the leaving state.
            end.reset(layout, [this] { ++ranOut; });
        } else {
            h.advance(0.4f); // "out" is 0.33 s
        }
        EXPECT_FALSE(end.results().shown());
        EXPECT_FALSE(end.resultsLeaving());
    }
}

TEST_F(EndOfGame, ThePanelsScoreRollsUpInOneSecondAndTheRewardIsTakenOnce) {
    end.zeroRoll();
    EXPECT_EQ(scoreShown(), "0");
    int ticks = 0;
    // The step that ends the roll returns false and is not counted. At 1/60 s a step, the 30th is
    // half of the second, so 240 shows as 120.
    while (end.rollTick(1.0f / 60, 240)) {
        if (++ticks == 30) {
            EXPECT_EQ(scoreShown(), "120") << "half way";
        }
    }
    EXPECT_NEAR(ticks, 60, 1) << "a second of frames";
    EXPECT_EQ(scoreShown(), "240");

    end.setPendingReward(GameEnd::REWARD_REVIVE);
    EXPECT_EQ(end.takeReward(), GameEnd::REWARD_REVIVE);
    EXPECT_EQ(end.takeReward(), 0);
}

} // namespace
