// The application from launch: the launch counter and its funnel, the ad start-up of the first
// and later starts, the design resolution, the view, background and foreground, and the launch
// reports to a real HTTP server on 127.0.0.1.

#include "board/base_scene.hpp"
#include "board/go_home.hpp"
#include "classic/game_scene.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/clock.hpp"
#include "platform/base/files.hpp"
#include "platform/base/http.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "shell_fixture.hpp"
#include "support/frames.hpp"
#include "support/local_http_server.hpp"
#include "telemetry/net_log_tool.hpp"

#include <filesystem>
#include <vector>

namespace {

using shell_test::ShellTest;
using testing_support::logged;

class Launch : public ShellTest {};

TEST_F(Launch, CountsTheFirstThreeLaunchesAndFollowsTheFirstTwoThroughTheFunnel) {
    struct Expected {
        int counter;
        bool funnel; // newUserProcess(counter, 1) at launch, (counter, 2) and (counter, 3) on loading
        const char* adStart;
    };
    const Expected launches[] = {
        {1, true, "loadingInitAdNoLoading"},
        {2, true, "loadingInitAd"},
        {3, false, "loadingInitAd"},
        {3, false, "loadingInitAd"},
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE("launch " + std::to_string(i + 1));
        const Expected& e = launches[i];
        pf::Log::clearRecent();
        h.host().clearCalls();
        launch();
        EXPECT_EQ(pf::KeyValueStore::instance().getInt("openAppTimes11"), e.counter);
        const std::string open = " open " + std::to_string(e.counter);
        ASSERT_NE(h.sceneAs<LoadingScene>(), nullptr);
        h.frame();
        EXPECT_EQ(logged("newUserProcess" + open + " step 2"), e.funnel) << "while the loading screen shows";
        EXPECT_FALSE(logged("newUserProcess" + open + " step 3")) << "only once it is left";
        ASSERT_TRUE(stepUntil<HomeScene>());
        h.frame();
        for (int step : {1, 2, 3})
            EXPECT_EQ(logged("newUserProcess" + open + " step " + std::to_string(step)), e.funnel) << step;
        EXPECT_FALSE(logged("newUserProcess open 3")) << "the funnel stops after two launches";
        EXPECT_EQ(calls(e.adStart), 1);
        EXPECT_EQ(calls("loadingInitAd") + calls("loadingInitAdNoLoading"), 1);
        EXPECT_FALSE(pf::KeyValueStore::instance().getBool("isFirstOpen", true));
        quit();
    }
}

// A browser tab holds what its first frame does not need: the store is not even opened until that
// frame is out, and the launch then counts and follows the funnel as it does everywhere else.
TEST_F(Launch, HeldUntilTheFirstFrameTheStoreOpensAfterItAndTheLaunchCountsTheSame) {
    const struct {
        int counter;
        const char* adStart;
    } launches[] = {{1, "loadingInitAdNoLoading"}, {2, "loadingInitAd"}};
    const std::string store = h.dataDir() + "/store.sqlite";
    for (const auto& e : launches) {
        SCOPED_TRACE("launch " + std::to_string(e.counter));
        pf::Log::clearRecent();
        h.host().clearCalls();
        const bool firstStart = e.counter == 1;
        h.director().holdUntilFirstFrame(true);
        launch();
        h.frame(); // the first frame's step: the loading screen shows
        EXPECT_EQ(std::filesystem::exists(store), !firstStart) << "not opened before the first frame";
        const std::string open = "newUserProcess open " + std::to_string(e.counter);
        EXPECT_FALSE(logged(open + " step 1"));
        h.frame();
        EXPECT_TRUE(std::filesystem::exists(store));
        EXPECT_EQ(pf::KeyValueStore::instance().getInt("openAppTimes11"), e.counter);
        EXPECT_TRUE(logged(open + " step 1"));
        EXPECT_TRUE(logged(open + " step 2"));
        ASSERT_TRUE(stepUntil<HomeScene>());
        EXPECT_EQ(calls(e.adStart), 1);
        EXPECT_EQ(calls("loadingInitAd") + calls("loadingInitAdNoLoading"), 1);
        EXPECT_FALSE(pf::KeyValueStore::instance().getBool("isFirstOpen", true));
        quit();
    }
}

TEST_F(Launch, DesignResolutionKeepsTheWholeWidthOnTallScreensAndTheWholeHeightOtherwise) {
    struct Case {
        pf::Size frame;
        pf::ResolutionPolicy policy;
        pf::Size visible;
    };
    const Case cases[] = {
        // 1920 / 1080 = 1.7778, just below 1750 / 984 = 1.7785; 984.375 wide, rounded up
        {{1080, 1920}, pf::ResolutionPolicy::FixedHeight, {985, 1750}},
        {{1080, 2340}, pf::ResolutionPolicy::FixedWidth, {984, 2132}},
        {{1536, 2048}, pf::ResolutionPolicy::FixedHeight, {1313, 1750}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(int(c.frame.width)) + " x " + std::to_string(int(c.frame.height)));
        launch(c.frame);
        EXPECT_EQ(h.director().resolutionPolicy(), c.policy);
        EXPECT_EQ(h.director().designSize().width, 984);
        EXPECT_EQ(h.director().designSize().height, 1750);
        EXPECT_EQ(h.director().visibleSize().width, c.visible.width);
        EXPECT_EQ(h.director().visibleSize().height, c.visible.height);
        EXPECT_EQ(h.director().contentScaleFactor(), 1.0f);
        EXPECT_DOUBLE_EQ(h.director().animationInterval(), 1.0 / 60);
        EXPECT_EQ(h.director().view()->name, "test view") << "the platform's view is kept";
        quit();
    }
}

TEST_F(Launch, MakesItsOwnViewOnlyWhenThePlatformHasNone) {
    auto app = std::make_unique<GameApplication>();
    ASSERT_EQ(h.director().view(), nullptr);
    app->applicationDidFinishLaunching();
    ASSERT_NE(h.director().view(), nullptr);
    EXPECT_EQ(h.director().view()->name, "Tilvane");
}

TEST_F(Launch, AppendsTheSearchPathsInOrderAndStartsOnTheLoadingScreen) {
    pf::Files::instance().addSearchPath("platform/own");
    launch();
    const std::vector<std::string> expected = {"platform/own/", "res/", "res/csb/", "res/csb2/",
                                               "res/csb/widget/"};
    EXPECT_EQ(pf::Files::instance().searchPaths(), expected);
    EXPECT_NE(h.sceneAs<LoadingScene>(), nullptr);
}

// The background ad break comes after more than ten whole seconds of the clock, on whatever
// screen is running, and only when the host has one.
TEST_F(Launch, ComingBackAfterElevenClockSecondsOffersABackgroundAdBreak) {
    struct Case {
        double leaveAt; // seconds past the whole second when the game leaves
        double away;
        bool ready;
        bool dialog;
    };
    const Case cases[] = {
        {0.0, 10.0, true, false},  {0.0, 10.99, true, false}, {0.0, 11.0, true, true},
        {0.9, 10.2, true, true}, // 10.2 s away, but the clock reads 11 seconds apart
        {0.0, 11.0, false, false}, {0.0, 600.0, true, true},
    };
    ASSERT_TRUE(launchToHome());
    for (const Case& c : cases) {
        SCOPED_TRACE("away " + std::to_string(c.away) + (c.ready ? " ready" : " not ready"));
        backgroundAdReady = c.ready;
        h.host().clearCalls();
        pf::Clock::setManual(testing_support::START_TIME);
        pf::Clock::advance(c.leaveAt);
        auto* app = static_cast<GameApplication*>(pf::Application::current());
        app->applicationDidEnterBackground();
        EXPECT_FALSE(h.director().isAnimating());
        EXPECT_TRUE(pf::Audio::record().allPaused);
        EXPECT_TRUE(app->inBackground);
        const auto frames = h.director().frameCount();
        h.director().step(testing_support::FRAME);
        EXPECT_EQ(h.director().frameCount(), frames) << "a stopped loop steps nothing";
        pf::Clock::advance(c.away);
        app->applicationWillEnterForeground();
        EXPECT_TRUE(h.director().isAnimating());
        EXPECT_FALSE(pf::Audio::record().allPaused);
        EXPECT_FALSE(app->inBackground);

        EXPECT_EQ(h.scene()->getChildByName("adbreak") != nullptr, c.dialog);
        h.advance(1.5f);
        EXPECT_EQ(calls("showBackgroundAd"), 0) << "not before 1.6 s";
        h.advance(0.2f);
        EXPECT_EQ(h.scene()->getChildByName("adbreak"), nullptr) << "the dialog goes when the ad comes";
        EXPECT_EQ(calls("showBackgroundAd"), c.dialog ? 1 : 0);
        EXPECT_NE(h.sceneAs<HomeScene>(), nullptr);
    }
}

TEST_F(Launch, TheLoadingScreenTakesABackgroundAdBreakToo) {
    adReady = false;
    backgroundAdReady = true;
    launch();
    auto* app = static_cast<GameApplication*>(pf::Application::current());
    app->applicationDidEnterBackground();
    pf::Clock::advance(30);
    app->applicationWillEnterForeground();
    ASSERT_NE(h.sceneAs<LoadingScene>(), nullptr);
    EXPECT_NE(h.scene()->getChildByName("adbreak"), nullptr);
    h.advance(1.7f);
    EXPECT_EQ(calls("showBackgroundAd"), 1);
}

TEST_F(Launch, ShutsTheAudioDownWhenDestroyed) {
    struct Counting : pf::AudioBackend {
        void playMusic(const std::string&, bool) override {}
        void stopMusic() override {}
        void pauseMusic() override {}
        void resumeMusic() override {}
        void playEffect(const std::string&) override {}
        void preloadEffect(const std::string&) override {}
        void pauseAll() override {}
        void resumeAll() override {}
        void shutdown() override { ++shutdowns; }
        int shutdowns = 0;
    };
    auto audio = std::make_shared<Counting>();
    pf::Audio::install(audio);
    launch();
    EXPECT_EQ(audio->shutdowns, 0);
    pf::Application::install(nullptr);
    EXPECT_EQ(audio->shutdowns, 1);
    pf::Audio::install(nullptr);
}

TEST_F(Launch, ReportsTheDeviceAndTheOpenTimeToTheServer) {
    const std::string activity = bridge::className_appActivity;
    for (auto [method, text] :
         {std::pair{"getDeviceID", "dev-7"}, {"getIdfa", "idfa-7"}, {"getAppVersionName", "2.0.1"}})
        h.host().setHandler(activity, method, "()Ljava/lang/String;",
                            [text = std::string(text)](const std::vector<pf::HostValue>&) { return text; });
    testing_support::LocalHttpServer server;
    setenv("BLOCKGAME_TELEMETRY_URL", server.baseUrl().c_str(), 1);
    pf::Clock::advance(5);
    NetLogTool::resetInstance(); // the launch creates it, as in a new process
    launch({1080, 2340});
    setenv("BLOCKGAME_TELEMETRY_URL", "", 1); // as the tests run: reports off
    NetLogTool::getInstance().setBaseUrl(""); // nothing more from this test

    const std::string now = std::to_string(testing_support::START_TIME + 5);
    const std::vector<std::string> expected = {
        "/Device.php?virtual_device_id=dev-7&system_type=1&frame_width=1080&frame_height=2340&idfa=idfa-7"
        "&app_type=43",
        "/GameTimeLog.php?virtual_device_id=dev-7&app_type=43&open_time=" + now + "&update_time=" + now +
            "&version=2.0.1",
    };
    ASSERT_TRUE(server.waitForRequests(expected.size(), 20000));
    ASSERT_TRUE(pf::HttpClient::instance().waitIdle(20000));
    EXPECT_EQ(server.targets(), expected);
}

} // namespace

namespace {

// A phone activity re-created in a process that lives on (and a browser tab's restart): the
// context's reset() and a new launch. Nothing of the first run may show through: not its screens,
// its loaded sheets, its sound switches, its one-time loading ad or its way home.
TEST_F(Launch, ARestartInALivingProcessStartsEveryServiceAfresh) {
    ASSERT_TRUE(launchToHome());
    std::weak_ptr<pf::Node> classic = GameScene::getInstance()->sharedFromThis();
    BaseScene::loadingShowed() = true; // the loading ad was shown in this run
    EXPECT_FALSE(SoundManager::getInstance().effectMute);
    ASSERT_TRUE(pf::SpriteFrameCache::instance().contains("cube_1_1.png"));
    pf::KeyValueStore::instance().setBool(SoundManager::EFFECT_MUTE_KEY, true); // muted elsewhere

    h.restart();
    EXPECT_EQ(h.scene(), nullptr);
    EXPECT_TRUE(h.director().sceneStack().empty());
    EXPECT_TRUE(classic.expired()) << "the classic screen of the first run is let go";
    EXPECT_FALSE(BaseScene::loadingShowed());
    EXPECT_FALSE(GoHome::run()) << "no way home before the launch installs one";
    EXPECT_FALSE(pf::SpriteFrameCache::instance().contains("cube_1_1.png"));
    EXPECT_TRUE(SoundManager::getInstance().effectMute) << "the switches are read from the store again";

    ASSERT_TRUE(launchToHome());
    EXPECT_EQ(pf::KeyValueStore::instance().getInt("openAppTimes11"), 2);
    EXPECT_NE(GameScene::getInstance(), nullptr);
}

} // namespace
