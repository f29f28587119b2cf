#include "web/web_host.hpp"

#include "bridge/bridge.hpp"
#include "platform/base/log.hpp"

#include <deque>
#include <emscripten.h>
#include <memory>
#include <string>
#include <utility>

// host.js: Module.host.call(class, method, argument) answers with a string, "1"/"0" for yes/no.
// JavaScript inside: clang-format would split its === operators.
// clang-format off
EM_JS(char*, bg_host_call, (const char* cls, const char* method, int hasArg, int arg), {
    const answer = Module.host.call(UTF8ToString(cls), UTF8ToString(method), hasArg ? arg : undefined);
    const text = answer === undefined || answer === null ? "" : String(answer);
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

namespace web {
namespace {

struct Method {
    const char* cls;
    const char* name;
    const char* signature;
};

// Every host method the game calls, as the desktop host registers them.
const Method METHODS[] = {
    {bridge::className_appActivity, "getDeviceID", "()Ljava/lang/String;"},
    {bridge::className_appActivity, "getIdfa", "()Ljava/lang/String;"},
    {bridge::className_appActivity, "getText", "(Ljava/lang/String;)Ljava/lang/String;"},
    {bridge::className_appActivity, "vibrate", "(I)V"},
    {bridge::className_appActivity, "share", "(I)V"},
    {bridge::className_appActivity, "submitScoreToLeaderBoard", "(I)V"},
    {bridge::className_appActivity, "showLeaderBoard", "()V"},
    {bridge::className_appActivity, "isAdReady", "()Z"},
    {bridge::className_appActivity, "showBanner", "()V"},
    {bridge::className_appActivity, "loadingInitAd", "()V"},
    {bridge::className_appActivity, "loadingInitAdNoLoading", "()V"},
    {bridge::className_appActivity, "showLoadingAd", "()V"},
    {bridge::className_appActivity, "showGameOverAd", "()V"},
    {bridge::className_appActivity, "showBackgroundAd", "()V"},
    {bridge::className_appActivity, "showRewarded", "()V"},
    {bridge::className_appActivity, "startLevel", "(I)V"},
    {bridge::className_appActivity, "failLevel", "(I)V"},
    {bridge::className_adSDK, "isLoadingAdReady", "()Z"},
    {bridge::className_adSDK, "isBackgroundAdReady", "()Z"},
    {bridge::className_adSDK, "isGameOverAdReady", "()Z"},
    {bridge::className_adSDK, "isRewardedReady", "()Z"},
    {bridge::className_adSDK, "reloadAds", "()V"},
};

std::deque<std::pair<std::string, int>>& queued() {
    static std::deque<std::pair<std::string, int>> callbacks;
    return callbacks;
}

pf::HostValue callPage(const Method& m, const std::vector<pf::HostValue>& args) {
    const int* number = args.empty() ? nullptr : std::get_if<int>(&args[0]);
    char* raw = bg_host_call(m.cls, m.name, number ? 1 : 0, number ? *number : 0);
    std::string answer = raw ? raw : "";
    std::free(raw);
    const std::string sig = m.signature;
    if (sig.ends_with("Z")) return pf::HostValue(answer == "1" || answer == "true");
    if (sig.ends_with("Ljava/lang/String;")) return pf::HostValue(std::move(answer));
    return {};
}

} // namespace

WebHost::WebHost() {
    for (const Method& m : METHODS)
        setHandler(m.cls, m.name, m.signature,
                   [m](const std::vector<pf::HostValue>& args) { return callPage(m, args); });
    // The version the reports carry is the build's, as on the desktop; the page does not know it.
    setHandler(
        bridge::className_appActivity, "getAppVersionName", "()Ljava/lang/String;",
        [](const std::vector<pf::HostValue>&) { return pf::HostValue(std::string(BLOCKGAME_VERSION)); });
}

void WebHost::install() {
    // Installed by the caller's shared pointer: the table must outlive every call.
    bridge::installTelemetryIdentity();
}

void deliverHostCallbacks() {
    auto& pending = queued();
    while (!pending.empty()) {
        auto [name, arg] = std::move(pending.front());
        pending.pop_front();
        if (!bridge::deliverCallback(name, arg)) pf::Log::error("web host: unknown callback " + name);
    }
}

} // namespace web

// Called by host.js: a native callback of the ad host class, delivered at the next frame.
extern "C" EMSCRIPTEN_KEEPALIVE void bg_host_callback(const char* name, int arg) {
    web::queued().emplace_back(name ? name : "", arg);
}
