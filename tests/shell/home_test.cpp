// The home screen: both best scores, the mode buttons and their one-second delay, the numbered
// frames of its animations, leaderboard, share, the sound switch, the banner on every home screen
// after the first, and trips home and back that leave the screen stack as short as it was.

#include "board/go_home.hpp"
#include "classic/game_scene.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/audio.hpp"
#include "platform/scene/label.hpp"
#include "platform/scene/sprite.hpp"
#include "shell/screen_flow.hpp"
#include "shell_fixture.hpp"
#include "support/frames.hpp"

#include <cstdio>
#include <vector>

namespace {

using shell_test::ShellTest;

constexpr float IN_ANIMATION_S = 0.7f; // the buttons have grown to their size
constexpr const char* CLICK = "res/sound/btn_pause.mp3";

// A stand-in for the move-mode screen: it records the home screen's calls.
class StubMoveScreen : public pf::Scene {
public:
    void setNoviceGuide(bool on) { calls.push_back(on ? "guide on" : "guide off"); }
    void setSpecialLevel(bool moveMode) { calls.push_back(moveMode ? "move mode" : "classic mode"); }
    void initWithLevel(int level) { calls.push_back("level " + std::to_string(level)); }
    std::string className() const override { return "StubMoveScreen"; }
    std::vector<std::string> calls;
};

class Home : public ShellTest {
protected:
    Home() : stub(std::make_shared<StubMoveScreen>()) { useStub(); }
    void useStub() {
        screen_flow::setMoveModeEntry([s = stub.get()] { return screen_flow::prepareVisit(s, true); });
    }
    // A new process: the stub is registered again, as the real screen registers at each start.
    void quit() {
        ShellTest::quit();
        useStub();
    }

    std::string labelText(const char* name) {
        auto* label = dynamic_cast<pf::Label*>(h.scene()->findByName(name));
        return label ? label->text() : "<none>";
    }
    int clicks() {
        int n = 0;
        for (const auto& e : pf::Audio::record().effects)
            n += e == CLICK;
        return n;
    }
    bool home() {
        if (!h.sceneAs<HomeScene>()) h.frame();
        if (!h.sceneAs<HomeScene>()) return false;
        h.advance(IN_ANIMATION_S);
        return true;
    }

    std::shared_ptr<StubMoveScreen> stub;
};

TEST_F(Home, ShowsBothBestScoresAndSharesTheClassicOneReadAtSetUp) {
    ASSERT_TRUE(launchToHome());
    EXPECT_EQ(labelText("lb_classic_best"), "0");
    EXPECT_EQ(labelText("lb_subs_best"), "0");
    quit();

    pf::KeyValueStore::instance().setInt("recordCoin", 4096);
    pf::KeyValueStore::instance().setInt("recordCoinNew", 77);
    ASSERT_TRUE(launchToHome());
    ASSERT_TRUE(home());
    EXPECT_EQ(labelText("lb_classic_best"), "4096");
    EXPECT_EQ(labelText("lb_subs_best"), "77");

    pf::KeyValueStore::instance().setInt("recordCoin", 5000);
    h.host().clearCalls();
    pf::Audio::record() = {};
    press("Button_share");
    press("Button_rank");
    ASSERT_EQ(h.host().calls().size(), 2u);
    EXPECT_EQ(h.host().calls()[0].method, "share");
    EXPECT_EQ(h.host().calls()[0].args, std::vector<pf::HostValue>{4096});
    EXPECT_EQ(h.host().calls()[1].method, "showLeaderBoard");
    EXPECT_EQ(clicks(), 2);
}

// Only the first press on a home screen counts: the same button again or the other one within
// the second before the play screen opens changes nothing.
TEST_F(Home, TwoPressesWithinTheSecondOpenOnlyTheFirstChosenMode) {
    struct Case {
        const char* first;
        const char* second;
        bool classic; // else the move mode
    };
    const Case cases[] = {
        {"btn_classic", "btn_classic", true},
        {"btn_crazymove", "btn_crazymove", false},
        {"btn_classic", "btn_crazymove", true},
        {"btn_crazymove", "btn_classic", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.first) + " then " + c.second);
        ASSERT_TRUE(launchToHome());
        ASSERT_TRUE(home());
        stub->calls.clear();
        pf::Audio::record() = {};
        press(c.first);
        EXPECT_TRUE(h.sceneAs<HomeScene>()->enteringGame);
        h.advance(0.1f);
        press(c.second);
        h.advance(0.8f);
        EXPECT_NE(h.sceneAs<HomeScene>(), nullptr) << "the play screen waits a whole second";
        h.advance(0.2f);
        if (c.classic) {
            EXPECT_NE(h.sceneAs<GameScene>(), nullptr);
            EXPECT_TRUE(stub->calls.empty());
        } else {
            EXPECT_EQ(h.scene(), stub.get());
            EXPECT_EQ(stub->calls, (std::vector<std::string>{"guide off", "move mode", "level 1"}));
        }
        EXPECT_EQ(clicks(), 1);
        h.advance(2);
        EXPECT_TRUE(c.classic ? h.sceneAs<GameScene>() != nullptr : h.scene() == stub.get())
            << "nothing follows";
        quit();
    }
}

TEST_F(Home, TheMoveModeButtonWaitsQuietlyForAScreenToBeRegistered) {
    screen_flow::setMoveModeEntry(nullptr);
    ASSERT_TRUE(launchToHome());
    ASSERT_TRUE(home());
    press("btn_crazymove");
    EXPECT_FALSE(h.sceneAs<HomeScene>()->enteringGame);
    EXPECT_EQ(clicks(), 0);
    press("btn_classic");
    h.advance(1.1f);
    EXPECT_NE(h.sceneAs<GameScene>(), nullptr);
}

// A mode whose screen cannot be built (its layout is missing, say): after the second the home
// screen comes back whole, its buttons where they were, and takes a choice again.
TEST_F(Home, AModeWhoseScreenCannotBeBuiltGivesTheHomeScreenBack) {
    int tries = 0;
    screen_flow::setMoveModeEntry([&tries] {
        ++tries;
        return pf::ScenePtr();
    });
    ASSERT_TRUE(launchToHome());
    ASSERT_TRUE(home());
    auto* screen = h.sceneAs<HomeScene>();
    const pf::Rect classicAtRest = screen->findByName("btn_classic", true)->worldBoundingBox();
    press("btn_crazymove");
    EXPECT_TRUE(screen->enteringGame);
    h.advance(1.1f);
    EXPECT_EQ(tries, 1);
    ASSERT_EQ(h.sceneAs<HomeScene>(), screen);
    EXPECT_FALSE(screen->enteringGame) << "a choice may be made again";
    h.advance(IN_ANIMATION_S);
    const pf::Rect classicNow = screen->findByName("btn_classic", true)->worldBoundingBox();
    EXPECT_NEAR(classicNow.midX(), classicAtRest.midX(), 0.5);
    EXPECT_NEAR(classicNow.midY(), classicAtRest.midY(), 0.5);
    EXPECT_NEAR(classicNow.size.width, classicAtRest.size.width, 0.5) << "the buttons are back at their size";
    press("btn_crazymove");
    h.advance(1.1f);
    EXPECT_EQ(tries, 2) << "the broken mode is tried again";
    h.advance(IN_ANIMATION_S);
    press("btn_classic");
    h.advance(1.1f);
    EXPECT_NE(h.sceneAs<GameScene>(), nullptr);
}

// Frames numbered from 1 up to the first one missing, 1/15 s each.
TEST_F(Home, AnimationsTakeTheNumberedFramesUpToTheFirstMissingOne) {
    struct Case {
        const char* pattern;
        int first, last, gap; // frames first..last are in the sheet except `gap`
        const char* animation;
        std::size_t frames;
    };
    const Case cases[] = {
        {"aniad_classic_%03d.png", 1, 120, 0, "animation_classic", 120},
        {"aniad_subsys_%d.png", 1, 30, 12, "animation_subs", 11},
        {"aniad_classic_%03d.png", 2, 40, 0, "animation_classic", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern + std::string(" from ") + std::to_string(c.first));
        pf::SpriteFrameCache::instance().clear();
        for (int i = c.first; i <= c.last; ++i) {
            if (i == c.gap) continue;
            char name[64];
            std::snprintf(name, sizeof name, c.pattern, i);
            testing_support::addFrame(name);
        }
        auto home = HomeScene::create();
        ASSERT_NE(home, nullptr);
        auto animation = pf::AnimationCache::instance().get(c.animation);
        ASSERT_NE(animation, nullptr);
        EXPECT_EQ(animation->frames.size(), c.frames);
        EXPECT_FLOAT_EQ(animation->delayPerFrame, 1.0f / 15);
        h.run(home);
        h.frames(30); // an empty animation runs on harmlessly
    }
    // 120 frames of 1/15 s: an 8 s cycle.
    pf::SpriteFrameCache::instance().clear();
    for (int i = 1; i <= 120; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "aniad_classic_%03d.png", i);
        testing_support::addFrame(name);
    }
    auto home = HomeScene::create();
    h.run(home);
    auto* art = dynamic_cast<pf::Sprite*>(home->findByName("aniad_classic"));
    ASSERT_NE(art, nullptr);
    h.advance(1.0f / 15 * 3 + 0.01f);
    EXPECT_EQ(art->frameName(), "aniad_classic_004.png");
    h.advance(4);
    EXPECT_EQ(art->frameName(), "aniad_classic_064.png");
    h.advance(4);
    EXPECT_EQ(art->frameName(), "aniad_classic_004.png") << "round again after 8 s";
}

TEST_F(Home, TheSoundButtonSwitchesBothMuteKeysAndItsIcon) {
    ASSERT_TRUE(launchToHome());
    ASSERT_TRUE(home());
    auto icon = [&] {
        auto* sprite = dynamic_cast<pf::Sprite*>(h.scene()->findByName("icon_s_voice"));
        return sprite ? sprite->frameName() : "<none>";
    };
    auto& store = pf::KeyValueStore::instance();
    EXPECT_EQ(icon(), "icon_s_voice.png");
    pf::Audio::record() = {};
    press("Button_voice");
    EXPECT_TRUE(store.getBool("effectMute"));
    EXPECT_TRUE(store.getBool("musicMute"));
    EXPECT_EQ(icon(), "icon_s_voice_n.png");
    EXPECT_EQ(clicks(), 0) << "the switch that mutes is not heard";
    press("Button_voice");
    EXPECT_FALSE(store.getBool("effectMute"));
    EXPECT_FALSE(store.getBool("musicMute"));
    EXPECT_EQ(icon(), "icon_s_voice.png");
    EXPECT_EQ(clicks(), 1);

    // Flags that differ are each inverted, so they stay different.
    SoundManager::getInstance().musicMute = true;
    press("Button_voice");
    EXPECT_TRUE(store.getBool("effectMute"));
    EXPECT_FALSE(store.getBool("musicMute"));
    SoundManager::getInstance().switchSound(); // back as it was for whoever comes next
    SoundManager::getInstance().musicMute = false;
}

// The first home screen comes from the loading screen; every later one from a play screen's
// home button, and it asks for the banner each time it is shown. Showing it stops the music.
TEST_F(Home, EveryHomeScreenAfterTheFirstAsksForTheBanner) {
    ASSERT_TRUE(launchToHome());
    ASSERT_TRUE(home());
    EXPECT_EQ(calls("showBanner"), 0);
    for (int trip = 1; trip <= 3; ++trip) {
        SCOPED_TRACE("trip " + std::to_string(trip));
        press("btn_classic");
        h.advance(1.1f);
        ASSERT_NE(h.sceneAs<GameScene>(), nullptr);
        pf::Audio::playMusic("res/sound/bgm1.mp3");
        const int before = calls("showBanner");
        ASSERT_TRUE(GoHome::run());
        ASSERT_TRUE(home());
        EXPECT_EQ(calls("showBanner"), before + 1);
        EXPECT_TRUE(h.sceneAs<HomeScene>()->showBannerOnEnter);
        EXPECT_EQ(pf::Audio::record().currentMusic, "");
    }
}

// Each trip home builds a new home screen; the old ones and the trips' stack entries must not
// pile up. A hundred trips, both modes, end with the stack the first trip had.
TEST_F(Home, AHundredTripsHomeAndBackKeepTheStackAtLoadingAndOneScreen) {
    ASSERT_TRUE(launchToHome());
    ASSERT_TRUE(home());
    const pf::Scene* loadingScreen = h.director().sceneStack().front().get();
    std::vector<std::weak_ptr<pf::Scene>> homes;
    for (int trip = 0; trip < 100; ++trip) {
        SCOPED_TRACE("trip " + std::to_string(trip));
        homes.push_back(h.director().runningScenePtr());
        const bool classic = trip % 2 == 0;
        press(classic ? "btn_classic" : "btn_crazymove");
        h.advance(1.05f);
        ASSERT_TRUE(classic ? h.sceneAs<GameScene>() != nullptr : h.scene() == stub.get());
        ASSERT_EQ(h.director().sceneStack().size(), 2u);
        ASSERT_TRUE(GoHome::run());
        ASSERT_TRUE(home());
        ASSERT_EQ(h.director().sceneStack().size(), 2u);
        ASSERT_EQ(h.director().sceneStack().front().get(), loadingScreen);
    }
    int alive = 0;
    for (const auto& old : homes)
        alive += !old.expired();
    EXPECT_EQ(alive, 0) << "every home screen left is freed";
}

} // namespace
