#include "shell/loading_scene.hpp"

#include "board/keys.hpp"
#include "bridge/bridge.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/dump_writer.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "shell/game_application.hpp"
#include "shell/home_scene.hpp"
#include "shell/screen_textures.hpp"
#include "shell/startup_sheets.hpp"
#include "telemetry/net_log_tool.hpp"

#include <algorithm>
#include <string>

namespace {

// The new-user funnel follows the first launches only.
void funnel(int step) {
    const int launches = keys::get(keys::openAppTimes11);
    if (launches <= GameApplication::FUNNEL_LAUNCHES)
        NetLogTool::getInstance().newUserProcess(launches, step);
}

} // namespace

std::shared_ptr<LoadingScene> LoadingScene::create() {
    auto scene = std::make_shared<LoadingScene>();
    return scene->init() ? scene : nullptr;
}

bool LoadingScene::init() {
    // Built before the sheets: the layout brings its own pictures.
    if (pf::NodePtr layout = pf::Layout::load(LAYOUT)) {
        pf::Layout::applySize(*layout, pf::Director::instance().visibleSize());
        addChild(layout);
        setLayoutRoot(layout);
        if (pf::Node* prog = layout->getChildByName("Node_prog"))
            loadingBar = dynamic_cast<pf::LoadingBar*>(prog->getChildByName("LoadingBar"));
    }
    if (loadingBar) loadingBar->setPercent(0);
    elapsed = 0;
    queuePreloads();
    return true;
}

// The first frame needs the layout's own pictures only; the rest is loaded a piece a step while the
// bar fills. A missing file is the loaders' to report; the screen goes on without it. What this
// screen does not show is only registered; the screen that shows it decodes it (so the home
// screen's pictures never come on top of this one's).
void LoadingScene::queuePreloads() {
    preloads_.clear();
    nextPreload_ = 0;
    preloads_.push_back([] { screen_textures::reserveAllBut(screen_textures::Screen::loading); });
    for (const StartupSheet& sheet : STARTUP_SHEETS)
        preloads_.push_back(
            [sheet] { pf::SpriteFrameCache::instance().addSheet(sheet.sheet, sheet.texture); });
    for (const char* texture : TEXTURES)
        preloads_.push_back([texture] { pf::TextureCache::instance().get(texture); });
    for (const char* sound : SOUNDS)
        preloads_.push_back([sound] { pf::Audio::preloadEffect(sound); });
}

void LoadingScene::preloadNext() {
    if (nextPreload_ < preloads_.size()) preloads_[nextPreload_++]();
}

bool LoadingScene::preloadsDone() const {
    return nextPreload_ >= preloads_.size();
}

void LoadingScene::preloadRest() {
    while (!preloadsDone())
        preloadNext();
}

void LoadingScene::onShown() {
    pf::Scene::onShown();
    pf::Director::instance().afterFirstFrame([] { funnel(2); }); // after the launch counter
    scheduleOnce([this] { startAds(); }, START_DELAY_S, START_TIMER);
}

void LoadingScene::startAds() {
    if (keys::get(keys::isFirstOpen)) {
        loadingInitAdNoLoading(); // no start-up ad on the very first start
        keys::set(keys::isFirstOpen, false);
    } else {
        loadingInitAd();
    }
    scheduleUpdate();
}

void LoadingScene::update(float /*dt*/) {
    // Everything a step loads may still be on its way: the bar holds until it is in.
    if (!pf::Files::instance().allResourcesArrived()) return;
    elapsed += STEP_S;
    ++steps;
    if (loadingBar) loadingBar->setPercent(std::min(elapsed * 100, 100.0f));
    preloadNext();
    // No time limit: a host that never gets ready keeps the player here with a full bar.
    if (elapsed >= ASK_HOST_AFTER_S && isAdReady()) {
        preloadRest(); // only when the list outgrew the bar's steps
        if (auto home = HomeScene::create()) pf::Director::instance().pushScene(home);
    }
}

void LoadingScene::onHidden() {
    pf::Scene::onHidden();
    funnel(3);
}

void LoadingScene::writeDump(pf::DumpWriter& out) const {
    out.key("elapsed").number(elapsed);
    out.key("percent").number(loadingBar ? loadingBar->percent() : 0.0);
}
