#include "board/base_scene.hpp"

#include "board/keys.hpp"
#include "bridge/bridge.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/layout.hpp"
#include "telemetry/net_log_tool.hpp"

namespace {
constexpr int NEW_USER_LAUNCHES = 2; // the funnel follows a player's first two launches
constexpr int LOADING_AD_FUNNEL_STEP = 5;
} // namespace

void BaseScene::onShown() {
    pf::Scene::onShown();
    ++bannerRequests_;
    ::showBanner();
    ::reloadAds();
    if (!loadingShowed) schedule([this](float) { pollLoadingAd(); }, LOADING_POLL_S, LOADING_POLL_KEY);
}

void BaseScene::pollLoadingAd() {
    if (loadingShowed || !::isLoadingAdReady()) return;
    unschedule(LOADING_POLL_KEY);
    loadingShowed = true;
    showLoadingAd();
}

void BaseScene::showLoadingAd() {
    if (!::isLoadingAdReady()) return;
    const pf::LoadedLayout dialog = pf::Layout::loadWithTimeline(adbreak::DIALOG_LAYOUT);
    if (dialog.root) {
        const pf::Director& director = pf::Director::instance();
        const pf::Size visible = director.visibleSize();
        dialog.root->setPosition(director.visibleOrigin() + pf::Vec2{visible.width / 2, visible.height / 2});
        addChild(dialog.root);
        if (dialog.timeline) {
            dialog.timeline->runOn(*dialog.root);
            dialog.timeline->play(adbreak::DIALOG_IN, false);
        }
    }
    scheduleOnce(
        [] {
            ::showLoadingAd();
            const int launches = keys::get(keys::openAppTimes11);
            if (launches <= NEW_USER_LAUNCHES)
                NetLogTool::getInstance().newUserProcess(launches, LOADING_AD_FUNNEL_STEP);
        },
        adbreak::DIALOG_SECONDS, adbreak::TIMER_KEY);
}
