// The end of a game on the real classic screen: the continue offer, the revive, the records with
// the banner, the rating invitation and the game-over ad, and the result panel's rolling score.

#include "board/piece_fit.hpp"
#include "board/timer_keys.hpp"
#include "platform/scene/find_node.hpp"
#include "screen_reading.hpp"
#include "screen_ui_fixture.hpp"

#include <cmath>
#include <set>

using namespace board_test;

TEST_F(ScreenUi, ContinueOfferAnsweredByButtonOrCountdownEndsTheGameOnce) {
    struct Case {
        const char* what;
        bool byButton;
    } cases[] = {{"refused by its button", true}, {"left to run out", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store().setInt("gameLevel11", 1);
        s->restart();
        const int losesBefore = played("res/sound/lose.mp3");
        const int ticksBefore = played("res/sound/time_count.mp3");
        loseWithOffer();
        EXPECT_EQ(s->playState(), rules::GAME_OVER);
        EXPECT_EQ(played("res/sound/time_count.mp3") - ticksBefore, 1); // the countdown's first tick
        if (c.byButton) {
            h.advance(0.5f);
            tapButton(s->gameEnd().offer().node, "btn_close");
            tapButton(s->gameEnd().offer().node, "btn_close"); // while it leaves
        } else {
            h.advance(5.0f);
        }
        h.advance(0.6f); // "out" has ended
        EXPECT_FALSE(shown(s->gameEnd().offer()));
        EXPECT_EQ(played("res/sound/lose.mp3") - losesBefore, 1);
        EXPECT_EQ(store().getInt("gameLevel11"), 2);
        EXPECT_TRUE(store().getBool("isNewGame"));
        EXPECT_FALSE(s->gameEnd().offerAnswered());
        h.advance(4.0f); // the panel is up
    }
}

TEST_F(ScreenUi, NoOfferWithoutARewardedAd) {
    answer("isRewardedReady", false);
    s->gameOver();
    h.advance(0.5f);
    EXPECT_FALSE(shown(s->gameEnd().offer()));
    EXPECT_EQ(store().getInt("gameLevel11"), 2); // over at once
}

TEST_F(ScreenUi, ReviveByRewardedAdThenTheNextLossGoesStraightToTheResults) {
    PlaySceneTestAccess::setScore(*s, 120);
    loseWithOffer();
    h.advance(0.5f);
    tapButton(s->gameEnd().offer().node, "btn_n_ad");
    EXPECT_EQ(callCount("showRewarded"), 1);
    EXPECT_EQ(s->gameEnd().pendingReward(), 1);
    h.advance(0.5f);
    bridge::rewardedClosed(true);
    h.advance(0.4f);
    EXPECT_EQ(s->playState(), rules::GAME_OVER); // the revive comes 0.5 s after the ad
    h.advance(0.2f);
    EXPECT_EQ(s->playState(), rules::PLAYING);
    EXPECT_EQ(store().getInt("reLifeCount"), 1);
    EXPECT_EQ(store().getInt("gameLevel11", 1), 1); // the same game
    EXPECT_EQ(s->score(), 120);
    std::set<int> shapes = dealtShapes();
    EXPECT_EQ(shapes.size(), 3u);
    for (const Block* piece : s->trayBlocks())
        EXPECT_TRUE(piece_fit::anywhere(s->model().bits(), piece));
    bridge::rewardedClosed(true); // a repeated callback revives nothing more
    h.advance(0.6f);
    EXPECT_EQ(store().getInt("reLifeCount"), 1);

    s->gameOver();
    h.advance(0.5f);
    EXPECT_FALSE(shown(s->gameEnd().offer()));
    EXPECT_EQ(store().getInt("reLifeCount"), 0);
    EXPECT_EQ(store().getInt("gameLevel11"), 2);
}

TEST_F(ScreenUi, RevivingAdClosedEarlyEndsTheGame) {
    loseWithOffer();
    h.advance(0.5f);
    tapButton(s->gameEnd().offer().node, "btn_n_ad");
    bridge::rewardedClosed(false);
    EXPECT_EQ(store().getInt("gameLevel11"), 2);
    EXPECT_EQ(s->playState(), rules::GAME_OVER);
}

TEST_F(ScreenUi, AnAdAnsweredAfterTheScreenWasLeftGrantsNothing) {
    loseWithOffer();
    h.advance(0.5f);
    tapButton(s->gameEnd().offer().node, "btn_n_ad");
    pf::Director::instance().pushScene(std::make_shared<pf::Scene>()); // the player is elsewhere
    h.advance(0.1f);
    bridge::rewardedClosed(true);
    pf::Director::instance().popScene(); // and comes back
    h.advance(1.0f);
    EXPECT_EQ(store().getInt("reLifeCount"), 0);
    EXPECT_EQ(s->gameEnd().pendingReward(), 0);
}

TEST_F(ScreenUi, RecordsTiesAndTheFirstGameAtZeroShowTheBannerAndTheCup) {
    struct Case {
        const char* what;
        int score, best;
        bool record;
    } cases[] = {
        {"the first game lost at 0 with best 0", 0, 0, true},
        {"a tie with the best", 50, 50, true},
        {"below the best", 40, 50, false},
        {"above the best", 70, 50, true},
    };
    int records = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PlaySceneTestAccess::setScore(*s, c.score);
        PlaySceneTestAccess::setBestScore(*s, c.best);
        s->realOver();
        records += c.record;
        EXPECT_EQ(store().getInt("breakScoreCount"), records);
        EXPECT_EQ(store().getInt("recordCoin", -1), c.record ? c.score : 0);
        EXPECT_EQ(store().getInt("coin", -1), 0);
        EXPECT_EQ(text(s->gameEnd().recordBanner().node, "BitmapFontLabel_1"),
                  std::to_string(c.record ? c.score : c.best));
        h.advance(1.15f);
        EXPECT_FALSE(shown(s->gameEnd().recordBanner()));
        h.advance(0.1f); // 1.25 s
        EXPECT_EQ(shown(s->gameEnd().recordBanner()), c.record);
        h.advance(0.4f); // 1.65 s
        EXPECT_FALSE(shown(s->gameEnd().results()));
        h.advance(0.1f); // 1.75 s: the panel without a record
        EXPECT_EQ(shown(s->gameEnd().results()), !c.record);
        h.advance(1.5f); // 3.25 s: and after one
        ASSERT_TRUE(shown(s->gameEnd().results()));
        EXPECT_EQ(pf::findNode(s->gameEnd().results().node, "ani_bnr_cup")->isVisible(), c.record);
        EXPECT_EQ(text(s->gameEnd().results().node, "BitmapFontLabel_4_0"),
                  std::to_string(c.record ? c.score : c.best));
        h.advance(2.5f);
        s->gameEnd().results().node->setVisible(false);
        s->gameEnd().recordBanner().node->setVisible(false);
        if (c.record) store().setInt("recordCoin", 0);
    }
}

TEST_F(ScreenUi, ThirdRecordInvitesARatingInsteadOfTheGameOverAdTheFourthShowsTheAd) {
    answer("isGameOverAdReady", true);
    for (int record = 1; record <= 4; ++record) {
        SCOPED_TRACE("record " + std::to_string(record));
        PlaySceneTestAccess::setScore(*s, 10 * record);
        PlaySceneTestAccess::setBestScore(*s, 0);
        const int adsBefore = callCount("showGameOverAd");
        s->realOver();
        h.advance(3.15f);
        EXPECT_EQ(callCount("showGameOverAd"), adsBefore);
        h.advance(0.1f);
        EXPECT_EQ(callCount("showGameOverAd") - adsBefore, record == 3 ? 0 : 1);
        EXPECT_EQ(shown(s->gameEnd().rating()), record == 3);
        if (record == 3) {
            tapButton(s->gameEnd().rating().node, "btn_no_thanks");
            h.advance(1.0f);
            EXPECT_FALSE(shown(s->gameEnd().rating()));
        }
        h.advance(2.0f);
    }
    EXPECT_EQ(store().getInt("breakScoreCount"), 4);
}

TEST_F(ScreenUi, ResultPanelRollsTheScoreUpInOneSecondThenTheScoreIsZero) {
    PlaySceneTestAccess::setScore(*s, 1000);
    s->startScoreRoll();
    EXPECT_EQ(text(s->gameEnd().results().node, "BitmapFontLabel_4"), "0");
    std::vector<std::string> shownTexts;
    for (int frame = 0; frame < 150; ++frame) {
        h.frame();
        const std::string t = text(s->gameEnd().results().node, "BitmapFontLabel_4");
        if (t != "0" && (shownTexts.empty() || shownTexts.back() != t)) shownTexts.push_back(t);
    }
    ASSERT_GE(shownTexts.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(shownTexts.begin(), shownTexts.begin() + 3)),
              (std::vector<std::string>{"16", "33", "50"}));
    EXPECT_EQ(shownTexts.back(), "1000");
    EXPECT_GE(shownTexts.size(), 59u);
    EXPECT_LE(shownTexts.size(), 61u); // about one second of frames
    EXPECT_EQ(s->score(), 0);
    EXPECT_EQ(played("res/sound/scrollCore.mp3"), 1);
}

TEST_F(ScreenUi, RealOverGreysTheBoardAndPlayAgainStartsAFreshGame) {
    setBoard({"12", "3"});
    PlaySceneTestAccess::setScore(*s, 30);
    PlaySceneTestAccess::setBestScore(*s, 100);
    s->realOver();
    h.advance(1.6f);
    for (const auto& [r, c] : {std::pair{0, 0}, {0, 1}, {1, 0}}) {
        EXPECT_TRUE(s->board()[r][c]->isCascadeColorEnabled());
        EXPECT_EQ(s->board()[r][c]->color(), (pf::Color3B{100, 100, 100}));
    }
    h.advance(0.3f);
    ASSERT_TRUE(shown(s->gameEnd().results()));
    store().setInt("refreshBtnCount", 0);
    tapButton(s->gameEnd().results().node, "btn_result");
    tapButton(s->gameEnd().results().node, "btn_result"); // while it leaves: ignored
    EXPECT_EQ(played("res/sound/restart.mp3"), 2);        // the fixture's visit, then play again
    EXPECT_EQ(boardRows(), std::vector<std::string>(8, "........"));
    EXPECT_EQ(s->playState(), rules::PLAYING);
    EXPECT_EQ(store().getInt("refreshBtnCount"), 3);
    EXPECT_EQ(s->score(), 0);
    PlaySceneTestAccess::setScore(*s, 50); // the new game scores before the old roll would end
    h.advance(2.5f);
    EXPECT_FALSE(shown(s->gameEnd().results()));
    EXPECT_FALSE(s->gameEnd().resultsLeaving());
    EXPECT_EQ(s->score(), 50);
}

// The new-best popup shows once a game: the game over forgets it, so the next game that reaches
// the best (now the last game's score) shows it again.
TEST_F(ScreenUi, TheNewBestPopupShowsAgainInTheGameAfterTheOneThatShowedIt) {
    const char* newBestSound = "res/sound/highscore.mp3";
    store().setInt("gameLevel11", 2);
    store().setInt("recordCoin", 5);
    s->initWithLevel(1);
    setBoard({"1111111."});
    setTray(0, 0, 0);
    dragTo(0, 0, 7); // 11 points: past the best of 5
    ASSERT_EQ(played(newBestSound), 1);
    h.advance(2.5f);

    s->realOver();
    EXPECT_FALSE(store().getBool("isShowNewBest", true));
    h.advance(3.5f);
    ASSERT_TRUE(shown(s->gameEnd().results()));
    tapButton(s->gameEnd().results().node, "btn_result");
    h.advance(0.5f);
    ASSERT_EQ(s->scoreBoard().best(), 11);
    setBoard({"1111111."});
    setTray(0, 0, 0);
    dragTo(0, 0, 7); // 11 again: level with the best
    EXPECT_EQ(played(newBestSound), 2);
    EXPECT_TRUE(store().getBool("isShowNewBest"));
}

// The roll waits 1.0 s after the panel's "0": one frame before it nothing has moved or sounded,
// one frame after it the first step shows.
TEST_F(ScreenUi, ResultRollStartsOneSecondAfterThePanel) {
    PlaySceneTestAccess::setScore(*s, 1000);
    s->startScoreRoll();
    const int second = int(std::lround(1.0f / testing_support::FRAME));
    h.frames(second - 1);
    EXPECT_EQ(text(s->gameEnd().results().node, "BitmapFontLabel_4"), "0");
    EXPECT_EQ(played("res/sound/scrollCore.mp3"), 0);
    h.frames(2);
    EXPECT_EQ(played("res/sound/scrollCore.mp3"), 1);
    EXPECT_NE(text(s->gameEnd().results().node, "BitmapFontLabel_4"), "0");
}

// Each cell of a lost board turns grey over its own time drawn from [0, 1.5) s: with 64 cells
// some are still on their way at 1.2 s, and all are grey by 1.5 s.
TEST_F(ScreenUi, GreyingALostBoardTakesUpToOneAndAHalfSeconds) {
    setBoard(std::vector<std::string>(8, "12345612"));
    s->realOver();
    const pf::Color3B grey{100, 100, 100};
    auto greyCells = [&] {
        int n = 0;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                n += s->board()[r][c]->color() == grey;
        return n;
    };
    h.advance(1.2f);
    EXPECT_LT(greyCells(), 64);
    EXPECT_GT(greyCells(), 0);
    h.advance(0.35f);
    EXPECT_EQ(greyCells(), 64);
}

// Every timer pending on the screen, at each moment of a game from a clear to the next game, is
// named in the one table and shown in the dump.
TEST_F(ScreenUi, EveryPendingTimerIsInTheTableAndTheDump) {
    std::set<std::string> seen;
    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const rapidjson::Document doc = dumpOf(s);
        std::vector<std::string> dumped;
        for (const auto& t : doc["timers"].GetArray())
            dumped.push_back(t.GetString());
        EXPECT_EQ(dumped, s->scheduledKeys());
        for (const std::string& key : s->scheduledKeys()) {
            EXPECT_NE(std::find(std::begin(timers::kAll), std::end(timers::kAll), key),
                      std::end(timers::kAll))
                << key;
            seen.insert(key);
        }
    };
    setBoard({"1111111."});
    setTray(0, 0, EMPTY);
    dragTo(0, 0, 7);
    check("after a clear");
    h.advance(1.0f);
    check("the counter rolls");
    answer("isRewardedReady", true);
    s->gameOver();
    check("the offer is coming");
    h.advance(0.35f);
    ASSERT_TRUE(shown(s->gameEnd().offer()));
    tapButton(s->gameEnd().offer().node, "btn_n_ad");
    bridge::rewardedClosed(true);
    check("the revive is coming");
    h.advance(0.6f);
    PlaySceneTestAccess::setScore(*s, 500); // a record
    s->gameOver();
    check("a record's banner and panel are coming");
    h.advance(3.3f);
    check("the panel's roll is coming");
    h.advance(1.1f);
    check("the panel's roll");
    for (const char* key :
         {timers::SAVE, timers::ROLL_START, timers::ROLL, timers::GAME_OVER_CHECK, timers::CONTINUE_OFFER,
          timers::REVIVE, timers::RECORD_BANNER, timers::RESULT_PANEL, timers::GAME_OVER_AD,
          timers::RESULT_ROLL_START, timers::RESULT_ROLL, timers::SPARKLE})
        EXPECT_TRUE(seen.count(key)) << key << " was never seen pending";
}
