/*
 * Answers the game's host calls with C++ handlers in one table and simulates ads, a banner strip,
 * a leaderboard, sharing and a device id. The constructor reads the saved data and registers the
 * handlers, and install then makes the table the one the game calls. A request to show an ad
 * passes its readiness check, goes to showAd and comes back through adEnded, with callBack
 * recording each callback before delivering it. The host holds overlays by weak pointer only, so
 * one that has been destroyed counts as absent.
 */
#include "desktop/desktop_host.hpp"

#include "bridge/bridge.hpp"
#include "desktop/overlay_panel.hpp"
#include "desktop/script.hpp"
#include "platform/backend/sdl/sdl_system.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <random>
#include <sstream>

namespace desktop {
namespace {

constexpr const char* APP = bridge::className_appActivity;
constexpr const char* ADS = bridge::className_adSDK;
constexpr const char* VOID_SIG = "()V";
constexpr const char* INT_SIG = "(I)V";
constexpr const char* BOOL_SIG = "()Z";
constexpr const char* TEXT_SIG = "()Ljava/lang/String;";
constexpr const char* HEADLESS_DEVICE_ID = "desktop-headless";
constexpr const char* ADVERTISING_ID = "00000000-0000-0000-0000-000000000000"; // tracking off
constexpr const char* RATE_TEXT = "Enjoying the blocks? Tell others with a rating!";

// Gives 0 when the call has no arguments or the first one is not an int, so a handler needs no
// check of its own.
int intArg(const std::vector<pf::HostValue>& args) {
    const int* v = args.empty() ? nullptr : std::get_if<int>(&args[0]);
    return v ? *v : 0;
}

} // namespace

DesktopHost::DesktopHost(Config config) : config_(std::move(config)) {
    // Only names entered here can be changed by setAnswer.
    for (const auto& q : hostQueries())
        answers_[q] = true;
    loadLeaderboard();
    deviceId_ = loadDeviceId();
    // Many handlers capture this, so the host must stay at its address and outlive every call made
    // through the table.
    addHandlers();
}

void DesktopHost::install() {
    pf::HostCalls::install(table_);
    bridge::installTelemetryIdentity();
}

// An unknown name returns false and adds nothing to the map, so a caller can report a misspelled
// query.
bool DesktopHost::setAnswer(const std::string& query, bool value) {
    auto it = answers_.find(query);
    if (it == answers_.end()) return false;
    it->second = value;
    return true;
}

// Unlike setAnswer, this does not tell an unknown name from a known one set to false: both read as
// false.
bool DesktopHost::answer(const std::string& query) const {
    auto it = answers_.find(query);
    return it != answers_.end() && it->second;
}

void DesktopHost::on(const char* cls, const char* method, const char* sig,
                     pf::NativeHostTable::Handler handler) {
    table_->setHandler(cls, method, sig, std::move(handler));
}

void DesktopHost::addHandlers() {
    using Args = const std::vector<pf::HostValue>&;
    // The handlers of void methods return this empty value. They capture it by copy because this
    // local is gone by the time they run.
    const pf::HostValue none;
    on(APP, "getDeviceID", TEXT_SIG, [this](Args) { return pf::HostValue(deviceId_); });
    on(APP, "getIdfa", TEXT_SIG, [](Args) { return pf::HostValue(std::string(ADVERTISING_ID)); });
    on(APP, "getAppVersionName", TEXT_SIG, [this](Args) { return pf::HostValue(config_.versionName); });
    on(APP, "getText", "(Ljava/lang/String;)Ljava/lang/String;", [](Args args) {
        const auto* key = args.empty() ? nullptr : std::get_if<std::string>(&args[0]);
        return pf::HostValue(std::string(key && *key == "rateText" ? RATE_TEXT : ""));
    });
    on(APP, "vibrate", INT_SIG, [none](Args args) {
        pf::Log::printf("desktop host: vibrate %d ms", intArg(args));
        return none;
    });
    on(APP, "share", INT_SIG, [this, none](Args args) {
        const std::string text = "I scored " + std::to_string(intArg(args)) + " points. Can you beat it?";
        // The text is kept in every run, but the clipboard is touched only when there is a window.
        shared_.push_back(text);
        if (config_.windowed) pf::sdlSetClipboard(text);
        pf::Log::write("desktop host: shared \"" + text + "\"");
        return none;
    });
    on(APP, "submitScoreToLeaderBoard", INT_SIG, [this, none](Args args) {
        submitScore(intArg(args));
        return none;
    });
    on(APP, "showLeaderBoard", VOID_SIG, [this, none](Args) {
        showLeaderboard();
        return none;
    });
    on(APP, "isAdReady", BOOL_SIG, [this](Args) { return pf::HostValue(answer("isAdReady")); });
    // Each handler keeps its own copy of q. The pointer stays valid because it refers to a string
    // literal, not to the loop's storage.
    for (const char* q : {"isLoadingAdReady", "isBackgroundAdReady", "isGameOverAdReady", "isRewardedReady"})
        on(ADS, q, BOOL_SIG, [this, q](Args) { return pf::HostValue(answer(q)); });
    on(ADS, "reloadAds", VOID_SIG, [none](Args) { return none; });
    on(APP, "showBanner", VOID_SIG, [this, none](Args) {
        showBanner();
        return none;
    });
    on(APP, "loadingInitAd", VOID_SIG, [none](Args) { return none; });
    // The first start prepares the ads without a loading ad: none is ready for the rest of the run
    // (a script's `host isLoadingAdReady true` after it still says otherwise).
    on(APP, "loadingInitAdNoLoading", VOID_SIG, [this, none](Args) {
        answers_["isLoadingAdReady"] = false;
        pf::Log::write("desktop host: ads prepared without a loading ad");
        return none;
    });
    // Readiness is checked again at the moment of showing. A request for an ad that is not ready
    // does nothing at all, so no callback follows it.
    on(APP, "showLoadingAd", VOID_SIG, [this, none](Args) {
        if (answer("isLoadingAdReady")) showAd("loading", false);
        return none;
    });
    on(APP, "showGameOverAd", VOID_SIG, [this, none](Args) {
        if (answer("isGameOverAdReady")) showAd("gameOver", false);
        return none;
    });
    on(APP, "showBackgroundAd", VOID_SIG, [this, none](Args) {
        if (answer("isBackgroundAdReady")) showAd("background", false);
        return none;
    });
    on(APP, "showRewarded", VOID_SIG, [this, none](Args) {
        if (answer("isRewardedReady")) showAd("rewarded", true);
        return none;
    });
    for (const char* m : {"startLevel", "failLevel"})
        on(APP, m, INT_SIG, [m, none](Args args) {
            pf::Log::printf("desktop host: %s %d", m, intArg(args));
            return none;
        });
}

// ---- ads -------------------------------------------------------------------------------------

void DesktopHost::showAd(const std::string& kind, bool rewarded) {
    // A dropped request is missing from adsShown_ and makes no callback.
    if (!adShowing().empty()) {
        // A phone's ad network shows one full-screen ad at a time and drops the request.
        pf::Log::write("desktop host: the " + kind + " ad is not shown: the " + adKind_ + " ad is showing");
        return;
    }
    adsShown_.push_back(kind);
    adKind_ = kind;
    pf::Log::write("desktop host: showing the " + kind + " ad");
    AdOverlay::Content content;
    if (rewarded) {
        content = {"Rewarded ad", "watch it to the end for the reward", "Reward in", REWARDED_SECONDS, {}};
    } else {
        // Only the displayed text is reworded; adKind_ and adsShown_ keep "gameOver".
        const std::string what = kind == "gameOver" ? "game-over" : kind;
        content = {"Advertisement",
                   "the " + what + " ad of the desktop host",
                   "Closes in",
                   INTERSTITIAL_SECONDS,
                   {}};
    }
    content.ended = [this, rewarded](AdOverlay::End how) { adEnded(rewarded, how); };
    content.clicked = [this, rewarded] {
        const std::string callback = rewarded ? "rewardedClickedToJni" : "interstitialClickedToJni";
        // The listener hears of the click first, so its line comes ahead of whatever the callback
        // sets off in the game.
        if (playerCallback_) playerCallback_("callback " + callback);
        callBack(callback);
    };
    // The overlay is stored and the banner hidden before the callback goes out, so a host call the
    // game makes in answer already finds this ad showing.
    ad_ = AdOverlay::show(std::move(content));
    if (auto banner = banner_.lock()) banner->setVisible(false); // a full-screen ad covers it
    callBack(rewarded ? "rewardedShowedToJni" : "interstitialShowedToJni");
}

void DesktopHost::adEnded(bool rewarded, AdOverlay::End end) {
    // With the kind cleared, adShowing is empty, so the game can start another ad from inside the
    // closing callback without having it dropped.
    adKind_.clear();
    if (auto banner = banner_.lock()) banner->setVisible(true);
    if (end == AdOverlay::End::ByHost) return; // whoever closed it makes the callback
    const std::string callback = rewarded ? "rewardedClosed" : "interstitialClosed";
    // A rewarded ad watched to its end is recorded as "rewardedClosed 1", one closed early as
    // "rewardedClosed 0". An interstitial's record carries no number.
    const int reward = end == AdOverlay::End::Watched ? 1 : 0;
    if (end == AdOverlay::End::ClosedEarly && playerCallback_)
        playerCallback_("callback " + callback + (rewarded ? " 0" : ""));
    callBack(callback, reward);
}

void DesktopHost::showBanner() {
    if (banner_.lock()) return; // repeated calls are expected; one strip
    auto banner = BannerStrip::show();
    // A strip requested while an ad is up starts hidden, and adEnded reveals it.
    banner->setVisible(adShowing().empty());
    banner_ = banner;
}

bool DesktopHost::bannerVisible() const {
    auto banner = banner_.lock();
    return banner && banner->isVisible();
}

// Both tests matter: an overlay may still exist after its ad has ended, and adEnded clears the
// kind.
std::string DesktopHost::adShowing() const {
    auto ad = ad_.lock();
    return ad && !ad->hasEnded() ? adKind_ : std::string();
}

double DesktopHost::adSecondsLeft() const {
    auto ad = ad_.lock();
    return ad && !ad->hasEnded() ? ad->secondsLeft() : 0;
}

bool DesktopHost::deliver(const std::string& callback, int arg) {
    const bridge::HostCallback* known = bridge::findHostCallback(callback);
    if (!known) return false;
    // Closing the showing ad by hand must not leave it to close (and reward) again on its own.
    const std::string kind = adShowing();
    // The callback must fit the ad. With "gameOver" showing, "interstitialClosed" closes it, while
    // "rewardedClosed" is still delivered but leaves the ad up.
    const bool closesIt = (callback == "rewardedClosed" && kind == "rewarded") ||
                          (callback == "interstitialClosed" && !kind.empty() && kind != "rewarded");
    if (closesIt)
        if (auto ad = ad_.lock()) ad->end(AdOverlay::End::ByHost);
    callBack(callback, known->takesArgument ? arg : 0);
    return true;
}

void DesktopHost::callBack(const std::string& callback, int arg) {
    const bridge::HostCallback* known = bridge::findHostCallback(callback);
    if (!known) return;
    // Recorded before delivery, so if the game's reaction causes a further callback, the list
    // still has them in the order they were made.
    callbacks_.push_back(known->takesArgument ? callback + " " + std::to_string(arg) : callback);
    bridge::deliverCallback(callback, arg);
}

// ---- leaderboard -----------------------------------------------------------------------------

void DesktopHost::submitScore(int score) {
    leaderboard_.push_back(score);
    std::sort(leaderboard_.begin(), leaderboard_.end(), std::greater<>());
    // With ten scores held, an eleventh that is lower than all of them sorts last and is cut off
    // here. Equal scores each keep a place.
    if (leaderboard_.size() > std::size_t(LEADERBOARD_SIZE)) leaderboard_.resize(LEADERBOARD_SIZE);
    saveLeaderboard();
}

void DesktopHost::loadLeaderboard() {
    if (config_.writableDir.empty()) return;
    // The file name is appended as is, so writableDir must end with a separator.
    auto text = pf::Files::readPath(config_.writableDir + "leaderboard.txt");
    if (!text) return;
    std::istringstream in(*text);
    std::string line;
    while (std::getline(in, line) && leaderboard_.size() < std::size_t(LEADERBOARD_SIZE)) {
        int v = 0;
        auto [ptr, ec] = std::from_chars(line.data(), line.data() + line.size(), v);
        // The whole line must be a number that fits an int: "120" is kept, while "12a", "120 " and
        // an empty line are skipped and do not count towards the ten.
        if (ec == std::errc() && ptr == line.data() + line.size()) leaderboard_.push_back(v); // else skip it
    }
    std::sort(leaderboard_.begin(), leaderboard_.end(), std::greater<>());
}

void DesktopHost::saveLeaderboard() const {
    if (config_.writableDir.empty()) return;
    std::string text;
    for (int s : leaderboard_)
        text += std::to_string(s) + "\n";
    // A failed write is only logged; the scores stay in memory for this run.
    if (!pf::Files::writeAtomically(config_.writableDir + "leaderboard.txt", text))
        pf::Log::error("desktop host: cannot save the leaderboard");
}

void DesktopHost::showLeaderboard() {
    std::string line = "desktop host: leaderboard";
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < leaderboard_.size(); ++i) {
        // Scores 300 and 120 give the rows "1.  300" and "2.  120", while the log line lists just
        // "300 120".
        rows.push_back(std::to_string(i + 1) + ".  " + std::to_string(leaderboard_[i]));
        line += ' ';
        line += std::to_string(leaderboard_[i]);
    }
    pf::Log::write(line);
    // Shown headless too: it takes touches, so a recorded play replays the same.
    if (rows.empty()) rows.push_back("no scores yet");
    OverlayPanel::Content content;
    content.title = "Best scores";
    content.lines = std::move(rows);
    content.seconds = 5;
    content.tapToClose = true;
    OverlayPanel::show(std::move(content));
}

// ---- identity --------------------------------------------------------------------------------

std::string DesktopHost::loadDeviceId() {
    // Headless runs must repeat exactly, so their reports carry a fixed id.
    if (!config_.windowed || config_.writableDir.empty()) return HEADLESS_DEVICE_ID;
    const std::string path = config_.writableDir + "device-id";
    if (auto saved = pf::Files::readPath(path)) {
        // Without a newline, find returns npos and substr takes the whole text.
        std::string id = saved->substr(0, saved->find('\n'));
        // The parameter is unsigned char because std::isalnum is undefined for negative values,
        // which a plain char can hold.
        const bool clean =
            !id.empty() && id.size() <= 64 &&
            std::all_of(id.begin(), id.end(), [](unsigned char c) { return std::isalnum(c) || c == '-'; });
        if (clean) return id; // anything else is replaced below
    }
    // Not the game's engine: drawing from it here would change every seeded game.
    std::random_device device;
    std::ostringstream id;
    // Two 32-bit draws in hex add at most 16 characters to the 8 of the prefix, so the id passes
    // the check above at the next start.
    id << "desktop-" << std::hex << device() << device();
    // If the write fails, the new id still serves this run, and the next start looks for a saved
    // one again.
    if (!pf::Files::writeAtomically(path, id.str() + "\n"))
        pf::Log::error("desktop host: cannot save the device id");
    return id.str();
}

} // namespace desktop
