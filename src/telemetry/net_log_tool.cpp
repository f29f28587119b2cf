#include "telemetry/net_log_tool.hpp"

#include "platform/base/clock.hpp"
#include "platform/base/context.hpp"
#include "platform/base/http.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "telemetry/identity.hpp"

#include <cstdlib>
#include <locale>
#include <sstream>

namespace {

std::string configuredBaseUrl() {
    if (const char* env = std::getenv("BLOCKGAME_TELEMETRY_URL")) return env;
    return BLOCKGAME_TELEMETRY_URL_DEFAULT;
}

std::string encoded(std::string_view text) {
    return NetLogTool::percentEncode(text);
}
std::string encoded(long long number) {
    return NetLogTool::percentEncode(std::to_string(number));
}

} // namespace

// Never deleted at exit: host callbacks may come late. The context's reset() drops it, and the next
// use builds the client anew, as in a new process.
NetLogTool& NetLogTool::getInstance() {
    return pf::Context::remade<NetLogTool>(pf::Context::Stage::game);
}

void NetLogTool::resetInstance() {
    pf::Context::drop<NetLogTool>(pf::Context::Stage::game);
}

NetLogTool::NetLogTool()
    : frameSize_(pf::Director::instance().frameSize()), deviceId_(telemetryDeviceId()),
      openTime_(pf::Clock::now()) {
    setBaseUrl(configuredBaseUrl());
}

void NetLogTool::setBaseUrl(std::string url) {
    while (!url.empty() && url.back() == '/')
        url.pop_back();
    baseUrl_ = std::move(url);
}

void NetLogTool::logVirtualDevidceID() {
    // Made before the view (by a host callback ahead of the launch): the launch's frame counts.
    if (frameSize_.width <= 0 || frameSize_.height <= 0) frameSize_ = pf::Director::instance().frameSize();
    if (!reporting()) return;
    send("/Device.php?virtual_device_id=" + encoded(deviceId_) + "&system_type=" + encoded(systemType_) +
         "&frame_width=" + encoded(formatFloat(frameSize_.width)) +
         "&frame_height=" + encoded(formatFloat(frameSize_.height)) + "&idfa=" + encoded(telemetryIdfa()) +
         "&app_type=" + encoded(APP_TYPE));
}

void NetLogTool::updateLogGameTime(bool isOpen) {
    const std::int64_t now = pf::Clock::now();
    if (isOpen) openTime_ = now;
    if (!reporting()) return;
    send("/GameTimeLog.php?virtual_device_id=" + encoded(deviceId_) + "&app_type=" + encoded(APP_TYPE) +
         "&open_time=" + encoded(openTime_) + "&update_time=" + encoded(now) +
         "&version=" + encoded(telemetryVersion()));
}

void NetLogTool::interstitialShowed() {
    adReport("/app/AdShow.php", "NetLogTool::interstitialShowed()...", AD_TYPE_INTERSTITIAL);
}
void NetLogTool::rewardedShowed() {
    adReport("/app/AdShow.php", "NetLogTool::rewardedShowed()...", AD_TYPE_REWARDED);
}
void NetLogTool::interstitialClicked() {
    adReport("/app/AdClick.php", "NetLogTool::interstitialClicked()...", AD_TYPE_INTERSTITIAL);
}
void NetLogTool::rewardedClicked() {
    adReport("/app/AdClick.php", "NetLogTool::rewardedClicked()...", AD_TYPE_REWARDED);
}

void NetLogTool::adReport(const char* path, const char* logLine, int adType) {
    pf::Log::write(logLine);
    if (!reporting()) return;
    send(std::string(path) + "?app_type=" + encoded(APP_TYPE) + "&virtual_device_id=" + encoded(deviceId_) +
         "&version=" + encoded(telemetryVersion()) + "&ad_type=" + encoded(adType));
}

void NetLogTool::levelRetention(int level) {
    pf::Log::printf("levelRetention level %d", level);
    if (!reporting()) return;
    send("/app/LevelRetention.php?app_type=" + encoded(APP_TYPE) + "&virtual_device_id=" +
         encoded(deviceId_) + "&level=" + encoded(level) + "&version=" + encoded(telemetryVersion()));
}

void NetLogTool::eventCount(const std::string& eventId) {
    pf::Log::printf("eventCount event_id %s", eventId.c_str());
    if (!reporting()) return;
    send("/app/EventCount.php?app_type=" + encoded(APP_TYPE) + "&virtual_device_id=" + encoded(deviceId_) +
         "&event_id=" + encoded(eventId) + "&version=" + encoded(telemetryVersion()));
}

void NetLogTool::newUserProcess(int openCount, int step) {
    pf::Log::printf("newUserProcess open %d step %d", openCount, step);
}

void NetLogTool::send(const std::string& pathAndQuery) {
    doGet(baseUrl_ + pathAndQuery);
}

void NetLogTool::doGet(const std::string& url) {
    pf::Log::write(url);
    pf::HttpClient::instance().get(url, [](const pf::HttpResponse&) {});
}

std::string NetLogTool::percentEncode(std::string_view value) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' ||
                                byte == '~';
        if (unreserved) {
            out += c;
        } else {
            out += '%';
            out += HEX[byte >> 4];
            out += HEX[byte & 0x0F];
        }
    }
    return out;
}

std::string NetLogTool::formatFloat(float value) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << value;
    return stream.str();
}
