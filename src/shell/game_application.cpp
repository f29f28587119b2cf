/*
 * Takes the game from launch to its loading scene and through trips to the background and back.
 * Launch sets up the shared director, reports to telemetry, hands over the launch counter,
 * installs the screen flow and then runs the loading scene. Going to the background stamps the
 * clock and raises a flag; the return compares the two clock readings, may offer an ad, and lowers
 * the flag.
 */
#include "shell/game_application.hpp"

#include "board/ad_break.hpp"
#include "board/design_size.hpp"
#include "board/keys.hpp"
#include "board/play_scene.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/clock.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "shell/loading_scene.hpp"
#include "shell/screen_flow.hpp"
#include "telemetry/net_log_tool.hpp"

#include <algorithm>
#include <memory>

namespace {

// The art is drawn for the design size on every screen, so each tier is that size and the content
// scale always comes out as 1.
struct ResolutionTier {
    pf::Size size;
};
constexpr ResolutionTier SMALL_TIER{DESIGN_SIZE};
constexpr ResolutionTier MEDIUM_TIER{DESIGN_SIZE};
constexpr ResolutionTier LARGE_TIER{DESIGN_SIZE};

float contentScaleFor(pf::Size frame, pf::Size design) {
    const ResolutionTier& tier = frame.height > MEDIUM_TIER.size.height  ? LARGE_TIER
                                 : frame.height > SMALL_TIER.size.height ? MEDIUM_TIER
                                                                         : SMALL_TIER;
    // With every tier equal to the design size both ratios are 1. Taking the smaller one lets the
    // tighter dimension decide if a tier's proportions ever differ from the design's.
    return std::min(tier.size.width / design.width, tier.size.height / design.height);
}

} // namespace

GameApplication::GameApplication() {
    pf::Log::write("GameApplication created");
}

GameApplication::~GameApplication() {
    pf::Audio::shutdown();
}

void GameApplication::initSurfaceAttributes() {
    if (pf::View* view = pf::Director::instance().view()) view->attributes = pf::SurfaceAttributes{};
}

pf::ViewFit GameApplication::designFitFor(pf::Size framePixels) {
    return pf::fitDesign(framePixels, DESIGN_SIZE);
}

bool GameApplication::applicationDidFinishLaunching() {
    pf::Director& director = pf::Director::instance();
    if (!director.view()) {
        auto view = std::make_shared<pf::View>();
        view->name = VIEW_NAME;
        view->frameSize = director.frameSize();
        director.setView(view);
    }
    director.setAnimationInterval(pf::FRAME_INTERVAL);
    const pf::Size frame = director.frameSize();
    director.setDesignResolution(DESIGN_SIZE, designFitFor(frame).policy);
    director.setContentScaleFactor(contentScaleFor(frame, DESIGN_SIZE));

    NetLogTool& telemetry = NetLogTool::getInstance(); // records the device, frame size, open time
    telemetry.logVirtualDevidceID();
    telemetry.updateLogGameTime(true);

    director.afterFirstFrame(countLaunch); // opens the store

    for (const char* path : SEARCH_PATHS)
        pf::Files::instance().addSearchPath(path);

    screen_flow::install();
    auto loading = LoadingScene::create();
    if (!loading) return false;
    director.runWithScene(loading);
    return true;
}

void GameApplication::countLaunch() {
    // A stored 0 becomes 1 and a stored 1 becomes 2, both reported to the funnel; 2 becomes 3
    // without a report; from 3 on nothing is written any more.
    const int launches = keys::get(keys::openAppTimes11);
    if (launches >= LAUNCH_COUNT_LIMIT) return;
    const int now = launches + 1;
    keys::set(keys::openAppTimes11, now);
    if (now <= FUNNEL_LAUNCHES) NetLogTool::getInstance().newUserProcess(now, 1);
}

void GameApplication::applicationDidEnterBackground() {
    pf::Director::instance().stopAnimation();
    inBackground = true;
    backgroundTime = pf::Clock::now();
    pf::Audio::pauseAll();
}

void GameApplication::applicationWillTerminate() {
    PlayScene::savePendingGameOfRunningScene();
}

void GameApplication::applicationWillEnterForeground() {
    pf::Director& director = pf::Director::instance();
    director.startAnimation();
    const std::int64_t now = pf::Clock::now();
    // The flag keeps a call with no background trip before it from measuring against
    // backgroundTime's initial 0, which would look like a very long absence. Left at second 100:
    // back at 110 gives 10 and no ad, back at 111 gives 11 and an offer, provided a scene is
    // running.
    if (inBackground && now - backgroundTime >= BACKGROUND_AD_AFTER_S)
        if (pf::Scene* running = director.runningScene()) adbreak::offerBackgroundAd(*running);
    inBackground = false;
    pf::Audio::resumeAll();
}
