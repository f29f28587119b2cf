#pragma once
// Usage reports to the game's telemetry server: the device at launch, the launch time, ads shown
// and clicked, level changes and named events. Each report is one HTTP GET with its values in the
// query string; the answer is ignored and nothing is retried, queued or stored, so a missing
// network only loses reports. Every inserted value is percent-encoded (RFC 3986: unreserved
// characters pass unchanged), so an identifier holding "&", "#" or a space cannot split the query.
//
// The server's base address: the environment variable BLOCKGAME_TELEMETRY_URL when set, else the
// build's setting. An empty base address turns every report into a no-op.

#include "platform/base/geometry.hpp"

#include <cstdint>
#include <string>
#include <string_view>

class NetLogTool {
public:
    static constexpr int APP_TYPE = 43;
    static constexpr int AD_TYPE_INTERSTITIAL = 1;
    static constexpr int AD_TYPE_REWARDED = 2;

    // The client of this run (pf::Context), created on first use (the launch sequence).
    static NetLogTool& getInstance();
    // Tests that launch again: the next getInstance() builds the client anew.
    static void resetInstance();

    // Reads the view's frame size, the host's device id and the clock. The game uses the
    // singleton; tests build their own after setting up the host and the view.
    NetLogTool();

    // Takes the view's frame size now if there was none at creation.
    void logVirtualDevidceID(); // sic: the report's established name
    // Reads the clock; with isOpen the current run starts now (open_time equals update_time).
    void updateLogGameTime(bool isOpen);
    void interstitialShowed();
    void rewardedShowed();
    void interstitialClicked();
    void rewardedClicked();
    void levelRetention(int level);
    void eventCount(const std::string& eventId);
    // New-user funnel hook (launch counter at most 2): a debug line, no report.
    void newUserProcess(int openCount, int step);

    // Logs the address and hands a GET to the platform's HTTP client; returns at once.
    void doGet(const std::string& url);

    void setBaseUrl(std::string url); // a trailing '/' is dropped
    const std::string& baseUrl() const { return baseUrl_; }

    pf::Size frameSize() const { return frameSize_; }
    const std::string& deviceId() const { return deviceId_; }
    std::int32_t systemType() const { return systemType_; }
    std::int64_t openTime() const { return openTime_; }

    // RFC 3986 percent-encoding of one query value (bytes outside A-Z a-z 0-9 - . _ ~ become %XX).
    static std::string percentEncode(std::string_view value);
    // A float as a default output stream prints it: 1080 → "1080", 0.5 → "0.5".
    static std::string formatFloat(float value);

private:
    // Reports off: nothing is built, so the host is not even asked for the version.
    bool reporting() const { return !baseUrl_.empty(); }
    void adReport(const char* path, const char* logLine, int adType);
    void send(const std::string& pathAndQuery);

    pf::Size frameSize_;
    std::string deviceId_;
    std::int32_t systemType_ = 1;
    std::int64_t openTime_ = 0;
    std::string baseUrl_;
};
