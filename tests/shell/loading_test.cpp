// The loading screen: what it loads, the bar by 1/60 a step, and the host asked from the 67th
// step on, however early it is ready and however long it never is.

#include "platform/base/audio.hpp"
#include "platform/base/files.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "shell_fixture.hpp"

#include <vector>

namespace {

using shell_test::ShellTest;

class Loading : public ShellTest {
protected:
    LoadingScene* loading() {
        for (const auto& scene : h.director().sceneStack())
            if (auto* l = dynamic_cast<LoadingScene*>(scene.get())) return l;
        return nullptr;
    }
};

// The first frame draws the layout's own pictures only; the sheets, textures and sounds follow a
// piece a step, all of them before the host is first asked (the 67th step).
TEST_F(Loading, LoadsTheSheetsTexturesAndSoundsOverTheBarsStepsBeforeTheHostIsAsked) {
    adReady = false;
    launch();
    LoadingScene* screen = loading();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->loadingBar, nullptr) << "Node_prog / LoadingBar";
    EXPECT_EQ(screen->loadingBar->percent(), 0);

    // A frame of each of the six sheets.
    const char* const frames[] = {"cube_1_1.png",          "glow.png",
                                  "aniad_frame.png",       "btn_close.png",
                                  "aniad_classic_001.png", "aniad_subsys_1.png"};
    const char* const textures[] = {
        "res/csb/BG9/9pat_mask.png",    "res/csb/BG9/9pat_pan_bg.png",  "res/csb/BG9/9pat_pan_bgd.png",
        "res/csb/BG9/9pat_pan_bot.png", "res/csb/BG9/9pat_pan_top.png", "res/csb/BG9/bg_homeplant.png",
        "res/csb/BG9/bg_light.png",     "res/csb/BG9/BG.png",           "res/csb/BG9/col_pan.png",
        "res/csb/BG9/loading_bg.png",   "res/csb/BG9/logo.png",         "res/csb/BG9/pan_9.png",
        "res/csb/BG9/warning.png"};
    const std::vector<std::string> sounds = {
        "res/sound/blockchoose.mp3",
        "res/sound/streak_1.mp3",
        "res/sound/btn_pause.mp3",
        "res/sound/lose.mp3",
        "res/sound/Block_Misplacing_Sound.mp3",
        "res/sound/highscore.mp3",
        "res/sound/restart.mp3",
        "res/sound/bgm1.mp3",
    };
    auto& frameCache = pf::SpriteFrameCache::instance();
    auto& textureCache = pf::TextureCache::instance();
    // The first frame: the layout's background and logo, nothing of the other screens.
    h.frame();
    EXPECT_TRUE(textureCache.contains("res/csb/BG9/loading_bg.png"));
    EXPECT_TRUE(textureCache.contains("res/csb/BG9/logo.png"));
    for (const char* frame : frames)
        EXPECT_FALSE(frameCache.contains(frame)) << frame;
    for (const char* texture : {"res/csb/BG9/BG.png", "res/csb/BG9/9pat_mask.png", "res/csb/popup.png"})
        EXPECT_FALSE(textureCache.contains(texture)) << texture;
    EXPECT_TRUE(pf::Audio::record().preloaded.empty());
    EXPECT_EQ(calls("loadingInitAd") + calls("loadingInitAdNoLoading"), 0) << "ads start 0.1 s after showing";
    h.advance(0.1f);
    EXPECT_EQ(calls("loadingInitAdNoLoading"), 1);

    while (screen->steps < 66)
        h.frame();
    EXPECT_EQ(calls("isAdReady"), 0);
    for (const char* frame : frames)
        EXPECT_TRUE(frameCache.contains(frame)) << frame;
    for (const char* texture : textures)
        EXPECT_TRUE(textureCache.contains(texture)) << texture;
    EXPECT_EQ(pf::Audio::record().preloaded, sounds);
    EXPECT_TRUE(screen->preloadsDone());
}

// The bar moves by 1/60 a step in single precision: full on the 61st, the host first asked on the
// 67th, and the home screen on the frame after the host says yes.
TEST_F(Loading, HomeScreenNeverBeforeThe67thStepEvenWithAHostReadyFromTheStart) {
    adReady = true;
    launch();
    LoadingScene* screen = loading();
    ASSERT_NE(screen, nullptr);
    int askedAt = 0;
    int lastStep = 0;
    std::vector<float> percent(1, 0);
    while (!h.sceneAs<HomeScene>() && h.director().frameCount() < 600) {
        h.frame();
        if (h.sceneAs<HomeScene>()) break;
        if (screen->steps != lastStep) percent.push_back(screen->loadingBar->percent());
        lastStep = screen->steps;
        if (askedAt == 0 && calls("isAdReady") > 0) askedAt = screen->steps;
    }
    ASSERT_NE(h.sceneAs<HomeScene>(), nullptr);
    EXPECT_EQ(askedAt, 67);
    EXPECT_EQ(screen->steps, 67);
    EXPECT_EQ(calls("isAdReady"), 1);
    ASSERT_GE(percent.size(), 62u);
    EXPECT_LT(percent[60], 100);
    EXPECT_EQ(percent[61], 100);
    EXPECT_NEAR(percent[30], 50, 0.01);
    // Covered, it steps no more.
    h.advance(1);
    EXPECT_EQ(screen->steps, 67);
    EXPECT_EQ(calls("isAdReady"), 1);
    ASSERT_EQ(h.director().sceneStack().size(), 2u);
    EXPECT_EQ(h.director().sceneStack()[0].get(), screen);
}

// A browser draws this screen from its own small package while the rest downloads: the bar holds,
// nothing is loaded, and once the rest is in the steps go on as if it had been there all along.
TEST_F(Loading, TheBarHoldsWhileTheRestOfTheResourcesIsOnItsWay) {
    adReady = true;
    bool arrived = false;
    pf::Files::instance().setArrivalCheck([&arrived] { return arrived; });
    launch();
    LoadingScene* screen = loading();
    ASSERT_NE(screen, nullptr);
    h.advance(5);
    EXPECT_EQ(screen->steps, 0);
    EXPECT_EQ(screen->loadingBar->percent(), 0);
    EXPECT_FALSE(pf::SpriteFrameCache::instance().contains("cube_1_1.png"));
    EXPECT_TRUE(pf::Audio::record().preloaded.empty());
    EXPECT_EQ(calls("isAdReady"), 0);

    arrived = true;
    while (!h.sceneAs<HomeScene>() && h.director().frameCount() < 1000)
        h.frame();
    ASSERT_NE(h.sceneAs<HomeScene>(), nullptr);
    EXPECT_EQ(screen->steps, 67);
    EXPECT_EQ(calls("isAdReady"), 1);
}

TEST_F(Loading, AHostThatNeverReportsReadyKeepsTheLoadingScreenWithAFullBar) {
    adReady = false;
    launch();
    LoadingScene* screen = loading();
    ASSERT_NE(screen, nullptr);
    h.advance(60);
    EXPECT_NE(h.sceneAs<LoadingScene>(), nullptr);
    EXPECT_EQ(screen->loadingBar->percent(), 100);
    EXPECT_EQ(calls("isAdReady"), screen->steps - 66) << "once a step from the 67th";
    adReady = true;
    h.frames(2);
    EXPECT_NE(h.sceneAs<HomeScene>(), nullptr);
}

} // namespace
