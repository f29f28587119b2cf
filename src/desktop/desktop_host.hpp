#pragma once
// The desktop host: what the phone application's host classes do, answered by C++ handlers in a
// pf::NativeHostTable. Ads are simulated (their readiness answers can be set; in a window an "AD"
// panel shows for a second on the overlay layer and the ad callbacks follow, as a phone's would);
// the leaderboard is local (a file in the writable directory); sharing copies a line to the
// clipboard; web addresses open in the browser. Every call is recorded by the table.

#include "platform/base/host_calls.hpp"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace desktop {

class DesktopHost {
public:
    static constexpr int LEADERBOARD_SIZE = 10;
    static constexpr float AD_SECONDS = 1.0f;

    struct Config {
        bool windowed = false;   // draw ads on the overlay and call back; use the clipboard
        std::string writableDir; // where the leaderboard and the device id live
        std::string versionName = BLOCKGAME_VERSION;
    };

    explicit DesktopHost(Config config);
    // Makes this the host the game calls (pf::HostCalls::install).
    void install();
    pf::NativeHostTable& table() { return *table_; }

    // The yes/no queries of the ad host and "isAdReady"; all answer true until set.
    bool setAnswer(const std::string& query, bool value);
    bool answer(const std::string& query) const;
    const std::map<std::string, bool>& answers() const { return answers_; }

    const std::vector<int>& leaderboard() const { return leaderboard_; }
    const std::vector<std::string>& shared() const { return shared_; }
    const std::vector<std::string>& adsShown() const { return adsShown_; }
    const std::string& deviceId() const { return deviceId_; }

private:
    void addHandlers();
    void on(const char* cls, const char* method, const char* sig, pf::NativeHostTable::Handler handler);
    void submitScore(int score);
    void loadLeaderboard();
    void saveLeaderboard() const;
    void showLeaderboard();
    // An ad of `kind` ("loading", "gameOver", "background", "rewarded") starts showing.
    void showAd(const std::string& kind, bool rewarded);
    std::string loadDeviceId();

    Config config_;
    std::shared_ptr<pf::NativeHostTable> table_ = std::make_shared<pf::NativeHostTable>();
    std::map<std::string, bool> answers_;
    std::vector<int> leaderboard_; // best first
    std::vector<std::string> shared_;
    std::vector<std::string> adsShown_;
    std::string deviceId_;
};

} // namespace desktop
