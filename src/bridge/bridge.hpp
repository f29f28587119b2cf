#pragma once
// The game's calls into the host application and the host's answers back.
//
// Each call below is a plain C function with an unmangled, exported name, so the phone library
// offers exactly these symbols; each calls one static method of a host Java class through the
// installed pf::HostCalls (real JNI on a phone, a handler table on the desktop and in tests).
// Every call is synchronous and belongs on the game-loop thread.
//
// Text results and who frees them:
//   - getDeviceId(), getIdfa(): a new 100-byte buffer per call (at most 99 bytes of text and the
//     terminating zero), allocated with malloc(); the caller releases it with free(), or hands it
//     to bridge::takeText(). nullptr only when memory runs out.
//   - getRateContent(): a new buffer of exactly the text's size, malloc()ed, released the same way.
//   - getAppVersionId(): one shared 50-byte buffer (at most 49 bytes of text), overwritten by the
//     next call. Never free it; copy it if it must outlive the next call.
// A text longer than its buffer is cut at a UTF-8 character boundary, never inside a multi-byte
// sequence, so a cut text is still valid UTF-8 (and may be up to three bytes shorter than the limit).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#define BG_BRIDGE_EXPORT __attribute__((visibility("default")))

extern "C" {

BG_BRIDGE_EXPORT char* getDeviceId();
BG_BRIDGE_EXPORT char* getIdfa();
BG_BRIDGE_EXPORT const char* getAppVersionId();

BG_BRIDGE_EXPORT void vibrantion(); // sic: the exported name the host build expects
BG_BRIDGE_EXPORT void share(int score);
BG_BRIDGE_EXPORT void reportHighScoreToGameCenter(int score);
BG_BRIDGE_EXPORT void showLeaderBoard();

BG_BRIDGE_EXPORT bool isLoadingAdReady();
BG_BRIDGE_EXPORT bool isBackgroundAdReady();
BG_BRIDGE_EXPORT bool isGameOverAdReady();
BG_BRIDGE_EXPORT bool isRewardedReady();
BG_BRIDGE_EXPORT void reloadAds();

BG_BRIDGE_EXPORT void showBanner();
BG_BRIDGE_EXPORT void showLoadingAd();
BG_BRIDGE_EXPORT void showGameOverAd();
BG_BRIDGE_EXPORT void showBackgroundAd();
BG_BRIDGE_EXPORT void showRewarded();
BG_BRIDGE_EXPORT void loadingInitAd();
BG_BRIDGE_EXPORT void loadingInitAdNoLoading();
BG_BRIDGE_EXPORT bool isAdReady();

BG_BRIDGE_EXPORT char* getRateContent();
BG_BRIDGE_EXPORT void rate();

BG_BRIDGE_EXPORT void startLevel(int level);
BG_BRIDGE_EXPORT void failLevel(int level);

} // extern "C"

namespace bridge {

inline constexpr const char* className_appActivity = "com/game/vokt_android/AppActivity";
inline constexpr const char* className_adSDK = "com/game/ad/AdSDK";

inline constexpr std::size_t IDENTIFIER_BUFFER_BYTES = 100;
inline constexpr std::size_t VERSION_BUFFER_BYTES = 50;
inline constexpr int VIBRATION_MS = 200;

// Copies a caller-owned bridge text (getDeviceId, getIdfa, getRateContent) and frees it.
std::string takeText(char* text);

// Makes telemetry ask the host for the device id, the advertising id and the version through
// getDeviceId, getIdfa and getAppVersionId. Called where a host is installed (JNI_OnLoad, the
// desktop host, the test harness).
void installTelemetryIdentity();

// Copies `text` into `buffer` of `size` bytes, zero-terminated, cut at a UTF-8 character
// boundary. Returns the number of text bytes written.
std::size_t copyUtf8Bounded(std::string_view text, char* buffer, std::size_t size);

// The store page the rating invitation opens: the environment variable BLOCKGAME_STORE_URL when
// set, else the build's setting. Empty: rate() opens nothing.
std::string storeUrl();

// The end of a rewarded ad: delivers the custom event "rewardedClosed" with a pointer to a 32-bit
// int, 1 when the reward was earned and 0 otherwise, valid only during the delivery.
void rewardedClosed(bool rewarded);

// One callback of the ad host class into the game: its Java name, whether it carries an int (a
// Java boolean arrives as 1 or 0), and what the game does then.
struct HostCallback {
    const char* name;
    bool takesArgument;
    void (*handler)(int arg);
};
// Every callback of the ad host class: the one list the JNI exports, their registration,
// deliverCallback and the desktop scripts all follow.
const std::vector<HostCallback>& hostCallbacks();
// Null for an unknown name.
const HostCallback* findHostCallback(std::string_view name);

// Runs the native callback `method` of the ad host class ("rewardedClosed", "interstitialShowedToJni",
// ...) with its integer argument, for hosts that are not Java (desktop, scripted runs). The Java
// host reaches the same code through the exported JNI callbacks. False for an unknown name.
bool deliverCallback(std::string_view method, int arg = 0);

} // namespace bridge
