#include "board/base_scene.hpp"

#include "board/keys.hpp"
#include "bridge/bridge.hpp"
#include "platform/base/context.hpp"
#include "telemetry/net_log_tool.hpp"

namespace {
constexpr int NEW_USER_LAUNCHES = 2; // the funnel follows a player's first two launches
constexpr int LOADING_AD_FUNNEL_STEP = 5;
} // namespace

namespace {
struct LoadingAdFlag {
    bool shown = false;
};
} // namespace

bool& BaseScene::loadingShowed() {
    return pf::Context::value<LoadingAdFlag>(pf::Context::Stage::game).shown;
}

void BaseScene::onShown() {
    pf::Scene::onShown();
    ++bannerRequests_;
    ::showBanner();
    ::reloadAds();
    if (!loadingShowed()) schedule([this](float) { pollLoadingAd(); }, LOADING_POLL_S, LOADING_POLL_KEY);
}

void BaseScene::pollLoadingAd() {
    if (loadingShowed() || !::isLoadingAdReady()) return;
    unschedule(LOADING_POLL_KEY);
    loadingShowed() = true;
    showLoadingAd();
}

void BaseScene::showLoadingAd() {
    if (!::isLoadingAdReady()) return;
    adbreak::showDialog(*this);
    scheduleOnce(
        [] {
            ::showLoadingAd();
            const int launches = keys::get(keys::openAppTimes11);
            if (launches <= NEW_USER_LAUNCHES)
                NetLogTool::getInstance().newUserProcess(launches, LOADING_AD_FUNNEL_STEP);
        },
        adbreak::DIALOG_SECONDS, adbreak::TIMER_KEY);
}
