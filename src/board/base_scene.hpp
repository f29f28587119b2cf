#pragma once
// The base of both play screens: the advertising moments of a visit. Each time a play screen is
// shown it asks for the banner and a reload of the ads, and until the one-time loading ad has been
// triggered in this run it asks the host every 0.2 s whether that ad is ready; the first play
// screen showing when it is gets it. A background ad break (a dialog, then the ad 1.6 s later) is
// offered on request: a return from the background or a new game from the settings popup.
//
// Timers are the screen's own, so a covered play screen asks nothing until it is shown again.

#include "board/ad_break.hpp"
#include "board/timer_keys.hpp"
#include "platform/scene/scene.hpp"

class BaseScene : public pf::Scene {
public:
    static constexpr const char* LOADING_POLL_KEY = timers::LOADING_POLL;
    static constexpr float LOADING_POLL_S = 0.2f;

    // Set when the loading ad has been triggered; cleared only by the context's reset().
    static bool& loadingShowed();

    // Banner, ad reload and the loading-ad poll. A play screen runs this first when shown.
    void onShown() override;

    // The loading ad's dialog (it stays on the screen) and, 1.6 s later, the host's loading ad.
    void showLoadingAd();
    // The background ad break on this screen: nothing without a ready ad.
    void showBackgroundAd() { adbreak::offerBackgroundAd(*this); }

    // How many times this screen has asked for the banner (the state dump shows it).
    int bannerRequests() const { return bannerRequests_; }

private:
    void pollLoadingAd();

    int bannerRequests_ = 0;
};
