/*
 * Translates the game's requests into static calls on two host Java classes, pairing a method name
 * with the JNI signature text that gives its argument and result types. Activity commands go
 * through callActivity and readiness questions through callBool; text answers arrive as
 * std::string and are copied into C buffers. Identifier and rating texts are malloc()ed for the
 * caller to free, while the version text sits in one shared static buffer. Telemetry uses the same
 * exported functions, through the lambdas that installTelemetryIdentity hands over. rate() differs
 * in asking no Java class: it opens an address taken from the environment or the build.
 */
#include "bridge/bridge.hpp"

#include "platform/base/host_calls.hpp"
#include "platform/base/log.hpp"
#include "platform/base/open_url.hpp"
#include "telemetry/identity.hpp"
#include "telemetry/net_log_tool.hpp"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using bridge::className_adSDK;
using bridge::className_appActivity;
using pf::HostCalls;

namespace {

constexpr const char* SIG_VOID = "()V";
constexpr const char* SIG_BOOL = "()Z";
constexpr const char* SIG_INT_ARG = "(I)V";
constexpr const char* SIG_TEXT = "()Ljava/lang/String;";
constexpr const char* SIG_TEXT_FOR_KEY = "(Ljava/lang/String;)Ljava/lang/String;";

// Shared by every getAppVersionId() call, as the callers expect one stable pointer.
char versionName[bridge::VERSION_BUFFER_BYTES];

// Null only when malloc fails; an empty host answer still gives a zero-terminated empty string. A
// 120-byte ASCII text keeps its first 99 bytes.
char* newIdentifierCopy(const std::string& text) {
    auto* buffer = static_cast<char*>(std::malloc(bridge::IDENTIFIER_BUFFER_BYTES));
    if (buffer) bridge::copyUtf8Bounded(text, buffer, bridge::IDENTIFIER_BUFFER_BYTES);
    return buffer;
}

// The defaults suit a command without arguments. With another signature, `args` must match its
// parameters in number and type, or the JNI host logs the call and drops it.
void callActivity(const char* method, const char* signature = SIG_VOID,
                  std::vector<pf::HostValue> args = {}) {
    HostCalls::callVoid(className_appActivity, method, signature, args);
}

} // namespace

namespace bridge {

void installTelemetryIdentity() {
    // takeText frees the two malloc()ed identifiers. The version is copied into a string instead,
    // because its buffer is shared and must not be freed.
    setTelemetryIdentity({[] { return takeText(getDeviceId()); }, [] { return takeText(getIdfa()); },
                          [] { return std::string(getAppVersionId()); }});
}

// Null gives an empty string. The pointer is dead afterwards, and it must come from malloc(), so
// the result of getAppVersionId() must not be passed here.
std::string takeText(char* text) {
    if (!text) return {};
    std::string copy(text);
    std::free(text);
    return copy;
}

// With size 5, "abcé" (five bytes) is first cut at 4, inside the two-byte é; stepping back to its
// lead byte gives 3, so "abc" is written. Size 0 leaves the buffer untouched, as not even the
// terminator fits.
std::size_t copyUtf8Bounded(std::string_view text, char* buffer, std::size_t size) {
    if (size == 0) return 0;
    std::size_t cut = std::min(text.size(), size - 1);
    // text[cut] is the first byte left out. If it starts a character, the cut already lies on a
    // boundary and stays.
    if (cut < text.size()) {
        // Step back over continuation bytes (10xxxxxx) to the lead byte of the cut character: at
        // most three; more means malformed input, which is then cut where it stands.
        std::size_t start = cut;
        for (int back = 0; back < 3 && start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80;
             ++back)
            --start;
        if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) cut = start;
    }
    std::memcpy(buffer, text.data(), cut);
    buffer[cut] = '\0';
    return cut;
}

// A variable set to an empty string still counts as set and hides the build's default, so it turns
// rate() off.
std::string storeUrl() {
    if (const char* env = std::getenv("BLOCKGAME_STORE_URL")) return env;
    return BLOCKGAME_STORE_URL_DEFAULT;
}

} // namespace bridge

extern "C" {

char* getDeviceId() {
    return newIdentifierCopy(HostCalls::callString(className_appActivity, "getDeviceID", SIG_TEXT));
}

char* getIdfa() {
    return newIdentifierCopy(HostCalls::callString(className_appActivity, "getIdfa", SIG_TEXT));
}

const char* getAppVersionId() {
    std::string version = HostCalls::callString(className_appActivity, "getAppVersionName", SIG_TEXT);
    bridge::copyUtf8Bounded(version, versionName, sizeof versionName);
    return versionName;
}

void vibrantion() {
    pf::Log::write("======手机震动======");
    callActivity("vibrate", SIG_INT_ARG, {bridge::VIBRATION_MS});
}

void share(int score) {
    callActivity("share", SIG_INT_ARG, {score});
}

void reportHighScoreToGameCenter(int score) {
    callActivity("submitScoreToLeaderBoard", SIG_INT_ARG, {score});
}

void showLeaderBoard() {
    callActivity("showLeaderBoard");
}

bool isLoadingAdReady() {
    return HostCalls::callBool(className_adSDK, "isLoadingAdReady", SIG_BOOL);
}
bool isBackgroundAdReady() {
    return HostCalls::callBool(className_adSDK, "isBackgroundAdReady", SIG_BOOL);
}
bool isGameOverAdReady() {
    return HostCalls::callBool(className_adSDK, "isGameOverAdReady", SIG_BOOL);
}
bool isRewardedReady() {
    return HostCalls::callBool(className_adSDK, "isRewardedReady", SIG_BOOL);
}

void reloadAds() {
    pf::Log::write("reloadAds");
    HostCalls::callVoid(className_adSDK, "reloadAds", SIG_VOID);
}

void showBanner() {
    callActivity("showBanner");
}

// Counts the request itself, whether or not an ad is ready, unlike showGameOverAd.
void showLoadingAd() {
    NetLogTool::getInstance().eventCount("loadingAd");
    callActivity("showLoadingAd");
}

void showGameOverAd() {
    // The report counts ads actually available; the host is asked either way and decides itself.
    if (isGameOverAdReady()) NetLogTool::getInstance().eventCount("gameOverAd");
    callActivity("showGameOverAd");
}

void showBackgroundAd() {
    NetLogTool::getInstance().eventCount("backgroundAd");
    callActivity("showBackgroundAd");
}

void showRewarded() {
    callActivity("showRewarded");
}
void loadingInitAd() {
    callActivity("loadingInitAd");
}
void loadingInitAdNoLoading() {
    callActivity("loadingInitAdNoLoading");
}
bool isAdReady() {
    return HostCalls::callBool(className_appActivity, "isAdReady", SIG_BOOL);
}

char* getRateContent() {
    std::string text =
        HostCalls::callString(className_appActivity, "getText", SIG_TEXT_FOR_KEY, {std::string("rateText")});
    // Sized from the text, so nothing is cut. The extra byte takes the terminator of c_str(), and
    // an empty text still gets a one-byte buffer.
    auto* buffer = static_cast<char*>(std::malloc(text.size() + 1));
    if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return buffer;
}

void rate() {
    std::string url = bridge::storeUrl();
    if (url.empty()) {
        pf::Log::write("rate: no store page address set");
        return;
    }
    pf::OpenUrl::open(url);
}

void startLevel(int level) {
    pf::Log::printf("startLevel %d", level);
    callActivity("startLevel", SIG_INT_ARG, {level});
}

void failLevel(int level) {
    pf::Log::printf("failLevel %d", level);
    callActivity("failLevel", SIG_INT_ARG, {level});
}

} // extern "C"
