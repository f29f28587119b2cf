// The pause button and the settings popup, the icons of its switches, the new-record banner's
// placement at any width, the board sparkle and the popups' part of the state dump.

#include "board/go_home.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/open_url.hpp"
#include "platform/scene/dump_writer.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/sprite.hpp"
#include "screen_ui_fixture.hpp"

#include <cmath>
#include <rapidjson/document.h>

using namespace board_test;

namespace {
std::string frameOf(pf::Node* in, const std::string& name) {
    auto* sprite = dynamic_cast<pf::Sprite*>(pf::findNode(in, name));
    return sprite ? sprite->frameName() : "<no sprite " + name + ">";
}
} // namespace

TEST_F(ScreenUi, PauseOpensTheSettingsOnlyWhilePlaying) {
    enum class When { Playing, ContinueOffer, Over, Tutorial };
    struct Case {
        const char* what;
        When when;
        bool opens;
    } cases[] = {
        {"in play", When::Playing, true},
        {"during the continue offer", When::ContinueOffer, false},
        {"after the game is over", When::Over, false},
        {"during the tutorial", When::Tutorial, false},
    };
    pf::Node* pause = pf::findNode(s, "btn_pause");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s->restart();
        if (c.when == When::ContinueOffer) loseWithOffer();
        if (c.when == When::Over) s->realOver();
        s->setNoviceGuide(c.when == When::Tutorial);
        const int clicks = played(SoundManager::BUTTON_SOUND);
        const pf::Rect box = pause->worldBoundingBox();
        h.tap({box.midX(), box.midY()});
        EXPECT_EQ(shown(s->settings().panel()), c.opens);
        EXPECT_EQ(s->paused(), c.opens);
        EXPECT_EQ(played(SoundManager::BUTTON_SOUND) - clicks, c.opens ? 1 : 0);
        s->settings().panel().node->setVisible(false);
        s->setNoviceGuide(false);
        h.advance(6.0f); // whatever the game over started has run its course
    }
}

TEST_F(ScreenUi, TwoQuickPressesOfCloseLeaveTheSettingsOnce) {
    tapButton(pf::findNode(s, "main_bar_left"), "btn_pause");
    h.advance(0.4f); // "in" has ended
    const int clicks = played(SoundManager::BUTTON_SOUND);
    tapButton(s->settings().panel().node, "btn_close");
    EXPECT_FALSE(s->paused());
    h.advance(0.1f);
    tapButton(s->settings().panel().node, "btn_close");
    EXPECT_EQ(played(SoundManager::BUTTON_SOUND) - clicks, 1);
    h.advance(0.17f); // "out" is 15 frames from the first press
    EXPECT_FALSE(shown(s->settings().panel()));
    EXPECT_FALSE(s->settings().leaving());
}

// Pause pressed while the settings are still leaving once played "in" over their "out": the "out"
// never ended, so the popup stayed with its close button dead and the game paused for good.
TEST_F(ScreenUi, PauseWhileTheSettingsLeaveIsIgnoredAndTheyOpenAndCloseAfter) {
    pf::Node* bar = pf::findNode(s, "main_bar_left");
    tapButton(bar, "btn_pause");
    h.advance(0.4f);
    tapButton(s->settings().panel().node, "btn_close");
    h.advance(0.1f);
    tapButton(bar, "btn_pause");
    EXPECT_FALSE(s->paused());
    h.advance(0.2f);
    EXPECT_FALSE(shown(s->settings().panel()));
    EXPECT_FALSE(s->settings().leaving());

    tapButton(bar, "btn_pause");
    EXPECT_TRUE(s->paused());
    h.advance(0.4f);
    tapButton(s->settings().panel().node, "btn_close");
    h.advance(0.3f);
    EXPECT_FALSE(shown(s->settings().panel()));
    EXPECT_FALSE(s->paused());
}

TEST_F(ScreenUi, VibrationAndSoundIconsFollowTheSettingsOnEveryShowingAndOnTheirSwitches) {
    auto& sound = SoundManager::getInstance();
    const SoundManager saved = sound;
    pf::Node* set = s->settings().panel().node;
    for (bool off : {true, false}) {
        SCOPED_TRACE(off ? "vibration off" : "vibration on");
        sound.isCloseVibrate = off;
        sound.effectMute = off;
        s->onShown();
        EXPECT_EQ(frameOf(set, "icon_s_shake"), off ? "icon_s_shake_n.png" : "icon_s_shake.png");
        EXPECT_EQ(frameOf(set, "icon_s_voice"), off ? "icon_s_voice_n.png" : "icon_s_voice.png");
    }
    s->settings().panel().node->setVisible(true);
    tapButton(set, "btn_shake");
    EXPECT_EQ(frameOf(set, "icon_s_shake"), "icon_s_shake_n.png");
    EXPECT_TRUE(store().getBool("isCloseVibrate"));
    EXPECT_EQ(callCount("vibrate"), 0);
    tapButton(set, "btn_shake");
    EXPECT_EQ(frameOf(set, "icon_s_shake"), "icon_s_shake.png");
    EXPECT_EQ(callCount("vibrate"), 1);
    tapButton(set, "btn_voice");
    EXPECT_EQ(frameOf(set, "icon_s_voice"), "icon_s_voice_n.png");
    EXPECT_TRUE(store().getBool("effectMute"));
    EXPECT_EQ(pf::Audio::record().currentMusic, "");
    sound = saved;
}

TEST_F(ScreenUi, RestartFromTheSettingsStartsAFreshGameAndOffersAnAdBreak) {
    answer("isBackgroundAdReady", true);
    store().setInt("reLifeCount", 1);
    setBoard({"11111111"});
    PlaySceneTestAccess::setScore(*s, 80);
    tapButton(pf::findNode(s, "main_bar_left"), "btn_pause");
    h.advance(0.4f);
    tapButton(s->settings().panel().node, "btn_restart");
    EXPECT_EQ(s->score(), 0);
    EXPECT_EQ(store().getInt("reLifeCount"), 0);
    EXPECT_EQ(store().getInt("refreshBtnCount"), 3);
    EXPECT_EQ(boardRows(), std::vector<std::string>(8, "........"));
    EXPECT_NE(s->getChildByName("adbreak"), nullptr);
    h.advance(1.7f);
    EXPECT_EQ(s->getChildByName("adbreak"), nullptr);
    EXPECT_EQ(callCount("showBackgroundAd"), 1);
    EXPECT_FALSE(shown(s->settings().panel()));
}

// A background ad break pending when the player restarts from the settings goes with the old
// game, even when no new ad is ready to take its place.
TEST_F(ScreenUi, RestartFromTheSettingsRemovesAPendingAdBreakWithNoAdReady) {
    answer("isBackgroundAdReady", true);
    tapButton(pf::findNode(s, "main_bar_left"), "btn_pause");
    h.advance(0.4f);
    s->showBackgroundAd();
    ASSERT_NE(s->getChildByName("adbreak"), nullptr);
    answer("isBackgroundAdReady", false);
    tapButton(s->settings().panel().node, "btn_restart");
    EXPECT_EQ(s->getChildByName("adbreak"), nullptr);
    h.advance(1.7f);
    EXPECT_EQ(s->getChildByName("adbreak"), nullptr);
    EXPECT_EQ(callCount("showBackgroundAd"), 0);
}

// On a full board the first sparkle comes 8 s after the screen is shown and the next 8 s later.
TEST_F(ScreenUi, SparkleComesEveryEightSecondsFirstAfterEight) {
    auto screen = GameScene::create();
    ASSERT_NE(screen, nullptr);
    h.run(screen);
    s = screen.get();
    setBoard(std::vector<std::string>(8, "12345612"));
    auto stars = [&] {
        int n = 0;
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                n += s->board()[r][c]->getChildByName("ani_star") != nullptr;
        return n;
    };
    const int eight = int(std::lround(8.0f / testing_support::FRAME));
    h.frames(eight - 1);
    EXPECT_EQ(stars(), 0) << "none before 8 s";
    h.frames(2);
    EXPECT_GT(stars(), 0) << "just after 8 s";
    h.frames(eight - 3); // a star starts within 2 s and plays 0.62 s: all gone before 16 s
    EXPECT_EQ(stars(), 0) << "none again before 16 s";
    h.frames(2);
    EXPECT_GT(stars(), 0) << "at 16 s";
}

TEST_F(ScreenUi, NewRecordBannerIsCentredAtEveryWidth) {
    for (float width : {984.0f, 1313.0f}) {
        SCOPED_TRACE(width);
        h.director().setFrameSize({width, 1750});
        auto screen = GameScene::create();
        ASSERT_NE(screen, nullptr);
        h.run(screen);
        const float centre = h.director().visibleOrigin().x + h.director().visibleSize().width / 2;
        ASSERT_FLOAT_EQ(h.director().visibleSize().width, width);
        EXPECT_FLOAT_EQ(pf::findNode(screen->gameEnd().recordBanner().node, "nr_place")->worldPosition().x,
                        centre);
        EXPECT_FLOAT_EQ(pf::findNode(screen->gameEnd().results().node, "go_body")->worldPosition().x, centre);
    }
    h.run(screen_); // a window resize moves it too
    h.director().setFrameSize({984, 1750});
    EXPECT_FLOAT_EQ(pf::findNode(s->gameEnd().recordBanner().node, "nr_place")->worldPosition().x, 492);
}

TEST_F(ScreenUi, SparkleStartsOnAboutHalfTheCellsEachUnderItsOwnTimer) {
    s->showStar(0); // an empty board: nothing to sparkle, nothing drawn

    // Fills all 64 cells, which is what lets the loops below use each board cell without a null
    // check.
    setBoard(std::vector<std::string>(8, "12345612"));
    s->showStar(0);
    std::vector<pf::Node*> started;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (pf::Node* star = s->board()[r][c]->getChildByName("ani_star")) {
                started.push_back(star);
                // The timer sits on the cell and its key ends in row and column, so cell (3, 4)
                // has a key ending in "34" and no two cells share one.
                EXPECT_TRUE(s->board()[r][c]->isScheduled("aafhef" + std::to_string(r) + std::to_string(c)));
                // The star is attached at once but stays hidden until its timer fires.
                EXPECT_FALSE(star->isVisible());
                EXPECT_TRUE(star->scale() == 1 || star->scale() == 2);
                EXPECT_GE(star->position().x, 0);
                EXPECT_LE(star->position().y, 108);
            }
    // With even odds for each of 64 cells the mean is 32 and the standard deviation 4, so 20 to 44
    // is three deviations either way: wide enough for chance, narrow enough to notice all or none.
    EXPECT_GE(started.size(), 20u);
    EXPECT_LE(started.size(), 44u);
    h.advance(2.0f); // every start has come: each star shows or has played "in" and gone
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (pf::Node* star = s->board()[r][c]->getChildByName("ani_star")) {
                EXPECT_TRUE(star->isVisible());
            }
    // 37 frames are about 0.62 s, so even a star that started at the very end of the 2 s has
    // finished and removed itself from its cell.
    h.advance(0.7f); // "in" is 37 frames
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ(s->board()[r][c]->getChildByName("ani_star"), nullptr);
}

TEST_F(ScreenUi, DumpShowsTheVisiblePopupsWithTheirButtonsAndTheCountdown) {
    auto dump = [&] {
        pf::DumpWriter out;
        out.beginObject();
        s->writeDump(out);
        out.endObject();
        rapidjson::Document doc;
        doc.Parse(out.text().c_str());
        return doc;
    };
    rapidjson::Document before = dump();
    ASSERT_TRUE(before.IsObject());
    EXPECT_EQ(before["popups"].Size(), 0u);
    EXPECT_TRUE(before["continueCountdown"].IsNull());
    EXPECT_EQ(before["bannerRequests"].GetInt(), 1);

    loseWithOffer();
    h.advance(1.0f);
    rapidjson::Document offer = dump();
    ASSERT_EQ(offer["popups"].Size(), 1u);
    const auto& popup = offer["popups"][0];
    EXPECT_STREQ(popup["popup"].GetString(), "continue");
    std::set<std::string> buttons;
    for (const auto& b : popup["buttons"].GetArray())
        buttons.insert(b["name"].GetString());
    EXPECT_EQ(buttons, (std::set<std::string>{"btn_n_ad", "btn_close"}));
    EXPECT_NEAR(offer["continueCountdown"].GetDouble(), 5.0 - 1.0, 0.05);

    tapButton(s->gameEnd().offer().node, "btn_close");
    h.advance(3.5f);
    rapidjson::Document results = dump();
    bool sawResult = false;
    for (const auto& p : results["popups"].GetArray())
        if (std::string(p["popup"].GetString()) == "result") {
            sawResult = true;
            EXPECT_TRUE(p["labels"].HasMember("BitmapFontLabel_4_0"));
        }
    EXPECT_TRUE(sawResult);
}

TEST_F(ScreenUi, HomeButtonTakesTheInstalledWayHome) {
    int trips = 0;
    GoHome::install([&trips] { ++trips; });
    tapButton(pf::findNode(s, "main_bar_left"), "btn_pause");
    h.advance(0.4f);
    tapButton(s->settings().panel().node, "btn_home");
    EXPECT_EQ(trips, 1);
    EXPECT_FALSE(shown(s->settings().panel()));
    GoHome::install({});
}

TEST_F(ScreenUi, PanelButtonsCallTheHost) {
    PlaySceneTestAccess::setScore(*s, 40);
    PlaySceneTestAccess::setBestScore(*s, 90);
    s->realOver();
    h.advance(1.8f);
    ASSERT_TRUE(shown(s->gameEnd().results()));
    struct Case {
        const char* button;
        const char* method; // as the host names it
    } cases[] = {{"btn_rank", "showLeaderBoard"}, {"btn_share", "share"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        const int clicks = played(SoundManager::BUTTON_SOUND);
        tapButton(s->gameEnd().results().node, c.button);
        EXPECT_EQ(callCount(c.method), 1);
        EXPECT_EQ(played(SoundManager::BUTTON_SOUND) - clicks, 1);
    }
    for (const auto& call : h.host().calls())
        if (call.method == "share") {
            EXPECT_EQ(std::get<int>(call.args.at(0)), 90); // the best score
        }
    const std::size_t opened = pf::OpenUrl::opened().size();
    tapButton(s->gameEnd().results().node, "btn_fa");
    EXPECT_EQ(pf::OpenUrl::opened().size(), opened + 1); // the store page
}

// A trip home while a popup is still leaving: its "out" never ended (the next showing builds the
// popups' timelines afresh), so the flag that refuses a second press stayed set for good. With the
// settings popup that left the pause button dead, and the popup held the only way home.
TEST_F(ScreenUi, HomeWhileTheSettingsLeaveLeavesThePauseButtonWorkingOnTheNextVisit) {
    enum class Leave { Close, Restart };
    for (Leave leave : {Leave::Close, Leave::Restart}) {
        SCOPED_TRACE(leave == Leave::Close ? "closed" : "new game");
        GoHome::install([this] { h.run(pf::Scene::create()); });
        pf::Node* bar = pf::findNode(s, "main_bar_left");
        tapButton(bar, "btn_pause");
        h.advance(0.4f);
        tapButton(s->settings().panel().node, leave == Leave::Close ? "btn_close" : "btn_restart");
        h.advance(0.1f); // inside the 0.25 s "out"
        tapButton(s->settings().panel().node, "btn_home");
        ASSERT_NE(h.scene(), s);
        h.advance(0.5f);

        h.run(screen_); // the next visit, as the home screen's mode button makes it
        s->setNoviceGuide(false);
        s->initWithLevel(1);
        h.advance(0.5f);
        tapButton(bar, "btn_pause");
        EXPECT_TRUE(s->paused());
        EXPECT_TRUE(shown(s->settings().panel()));
        h.advance(0.4f);
        tapButton(s->settings().panel().node, "btn_close");
        h.advance(0.3f);
        EXPECT_FALSE(shown(s->settings().panel()));
        EXPECT_FALSE(s->paused());
    }
    GoHome::install({});
}

// The same with the result panel: play again, then pause and home inside its 0.33 s "out". The
// panel stayed drawn over the next game and play again was refused after the next loss.
TEST_F(ScreenUi, HomeWhileTheResultPanelLeavesLeavesNoPanelAndPlayAgainWorks) {
    GoHome::install([this] { h.run(pf::Scene::create()); });
    s->realOver();
    h.advance(3.5f); // a record: the panel comes after the banner
    ASSERT_TRUE(shown(s->gameEnd().results()));
    tapButton(s->gameEnd().results().node, "btn_result");
    // The pause button grows in from 0.23 s; the panel's "out" ends at 0.33 s.
    h.advance(0.27f);
    tapButton(pf::findNode(s, "main_bar_left"), "btn_pause");
    ASSERT_TRUE(s->paused());
    h.frame();
    tapButton(s->settings().panel().node, "btn_home");
    ASSERT_NE(h.scene(), s);

    h.run(screen_);
    s->setNoviceGuide(false);
    s->initWithLevel(1);
    h.advance(0.5f);
    EXPECT_FALSE(shown(s->gameEnd().results()));

    s->realOver();
    h.advance(3.5f); // a record: the panel comes after the banner
    ASSERT_TRUE(shown(s->gameEnd().results()));
    tapButton(s->gameEnd().results().node, "btn_result");
    h.advance(0.5f);
    EXPECT_FALSE(shown(s->gameEnd().results()));
    EXPECT_EQ(s->playState(), rules::PLAYING);
    GoHome::install({});
}
