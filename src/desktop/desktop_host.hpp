#pragma once
// The desktop host: what the phone application's host classes do, answered by C++ handlers in a
// pf::NativeHostTable. Ads are simulated on the overlay layer, in the window and headless alike
// (ad_overlay.hpp): a rewarded ad counts down 3 s and rewards only when watched to the end, an
// interstitial closes by its button or after 5 s, the banner is a strip along the bottom while
// shown (hidden while a full-screen ad covers the screen); the ad callbacks follow as a phone's
// would. Readiness answers are true until set; "loadingInitAdNoLoading" (the first start) sets the
// loading ad's to false. The leaderboard is local (a file in the writable
// directory); sharing copies a line to the clipboard; web addresses open in the browser. Every
// call is recorded by the table, every callback by the host.

#include "desktop/ad_overlay.hpp"
#include "platform/base/host_calls.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

class DesktopHost {
public:
    static constexpr int LEADERBOARD_SIZE = 10;
    static constexpr double REWARDED_SECONDS = 3;     // the reward needs all of it
    static constexpr double INTERSTITIAL_SECONDS = 5; // then it closes by itself

    struct Config {
        bool windowed = false;   // draw ads on the overlay and call back; use the clipboard
        std::string writableDir; // where the leaderboard and the device id live
        std::string versionName = BLOCKGAME_VERSION;
    };

    explicit DesktopHost(Config config);
    // Makes this the host the game calls (pf::HostCalls::install).
    void install();
    pf::NativeHostTable& table() { return *table_; }

    // The yes/no queries of the ad host and "isAdReady"; all answer true until set (the loading ad's
    // false once the game prepared its ads without one).
    bool setAnswer(const std::string& query, bool value);
    bool answer(const std::string& query) const;
    const std::map<std::string, bool>& answers() const { return answers_; }

    const std::vector<int>& leaderboard() const { return leaderboard_; }
    const std::vector<std::string>& shared() const { return shared_; }
    const std::vector<std::string>& adsShown() const { return adsShown_; }
    const std::string& deviceId() const { return deviceId_; }

    // The native callbacks the host made, in order: "rewardedClosed 1", "interstitialClosed".
    const std::vector<std::string>& callbacks() const { return callbacks_; }
    // The host makes a callback for someone else (a script): an ad it ends closes without its own.
    // False for an unknown callback.
    bool deliver(const std::string& callback, int arg);
    // The full-screen ad showing now ("rewarded", "gameOver"...), empty when none.
    std::string adShowing() const;
    double adSecondsLeft() const;
    bool bannerVisible() const;
    // Told of each callback the player caused on an overlay (closing an ad early), as the script
    // line that makes it: "callback rewardedClosed 0".
    void setPlayerCallbackListener(std::function<void(const std::string&)> listener) {
        playerCallback_ = std::move(listener);
    }

private:
    void addHandlers();
    void on(const char* cls, const char* method, const char* sig, pf::NativeHostTable::Handler handler);
    void submitScore(int score);
    void loadLeaderboard();
    void saveLeaderboard() const;
    void showLeaderboard();
    // An ad of `kind` ("loading", "gameOver", "background", "rewarded") starts showing.
    void showAd(const std::string& kind, bool rewarded);
    void adEnded(bool rewarded, AdOverlay::End how);
    void showBanner();
    void callBack(const std::string& callback, int arg = 0);
    std::string loadDeviceId();

    Config config_;
    std::shared_ptr<pf::NativeHostTable> table_ = std::make_shared<pf::NativeHostTable>();
    std::map<std::string, bool> answers_;
    std::vector<int> leaderboard_; // best first
    std::vector<std::string> shared_;
    std::vector<std::string> adsShown_;
    std::string deviceId_;
    std::vector<std::string> callbacks_;
    std::function<void(const std::string&)> playerCallback_;
    std::weak_ptr<AdOverlay> ad_;
    std::string adKind_;
    std::weak_ptr<BannerStrip> banner_;
};

} // namespace desktop
