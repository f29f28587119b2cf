// Telemetry reports against a real HTTP server on 127.0.0.1.

#include "bridge/bridge.hpp"
#include "platform/base/clock.hpp"
#include "platform/base/http.hpp"
#include "platform/base/log.hpp"
#include "support/harness.hpp"
#include "support/local_http_server.hpp"
#include "telemetry/identity.hpp"
#include "telemetry/net_log_tool.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using pf::HostValue;
using testing_support::LocalHttpServer;

constexpr int WAIT_MS = 20000; // a bound for a loaded machine, never a speed check
const std::string ACTIVITY = bridge::className_appActivity;
// The JNI descriptor of a method that takes nothing and returns a String.
const std::string TEXT_SIG = "()Ljava/lang/String;";

// GoogleTest builds a new fixture for each test, so each starts with a fresh harness, these three
// host answers and a 1080 x 2340 frame. Tests change single answers by calling answer() again.
class Telemetry : public ::testing::Test {
protected:
    Telemetry() {
        answer("getDeviceID", "dev-1");
        answer("getIdfa", "idfa-1");
        answer("getAppVersionName", "1.2.3");
        pf::Director::instance().setFrameSize({1080, 2340});
    }
    void answer(const std::string& method, const std::string& text) {
        // The text is captured by value because the handler is called long after `method` and
        // `text` are gone.
        h.host().setHandler(ACTIVITY, method, TEXT_SIG,
                            [text](const std::vector<HostValue>&) { return text; });
    }
    // Sends every report once, in the order of the launch and the game.
    static void sendEveryReport(NetLogTool& tool) {
        // Nine calls but eight requests: newUserProcess at the end sends nothing. The counts of 8
        // in the tests below rest on this.
        tool.logVirtualDevidceID();
        tool.updateLogGameTime(true);
        tool.interstitialShowed();
        tool.rewardedShowed();
        tool.interstitialClicked();
        tool.rewardedClicked();
        tool.levelRetention(7);
        tool.eventCount("loadingAd");
        tool.newUserProcess(1, 1);
    }
    testing_support::Harness h;
};

// Compares the complete list of targets, so a changed parameter order, a missing report or a
// surplus one all fail. The manual clock makes the two time reports exact.
TEST_F(Telemetry, EveryReportHasItsPathAndQueryInOrder) {
    LocalHttpServer server;
    NetLogTool tool;
    // The trailing slash is deliberate: the expected targets still start with a single slash, as
    // they do in the tests that set the address without one.
    tool.setBaseUrl(server.baseUrl() + "/");
    // The first time report is then expected at START_TIME + 30, which shows that open_time comes
    // from the report and not from the creation of the tool.
    pf::Clock::advance(30); // launch work between creation and the time report
    sendEveryReport(tool);
    // Moves the clock to START_TIME + 75. The closing report must carry that as update_time while
    // open_time stays at START_TIME + 30.
    pf::Clock::advance(45);
    tool.updateLogGameTime(false);

    const std::string open = std::to_string(testing_support::START_TIME + 30);
    const std::string later = std::to_string(testing_support::START_TIME + 75);
    const std::vector<std::string> expected = {
        "/Device.php?virtual_device_id=dev-1&system_type=1&frame_width=1080&frame_height=2340&idfa=idfa-1"
        "&app_type=43",
        "/GameTimeLog.php?virtual_device_id=dev-1&app_type=43&open_time=" + open + "&update_time=" + open +
            "&version=1.2.3",
        "/app/AdShow.php?app_type=43&virtual_device_id=dev-1&version=1.2.3&ad_type=1",
        "/app/AdShow.php?app_type=43&virtual_device_id=dev-1&version=1.2.3&ad_type=2",
        "/app/AdClick.php?app_type=43&virtual_device_id=dev-1&version=1.2.3&ad_type=1",
        "/app/AdClick.php?app_type=43&virtual_device_id=dev-1&version=1.2.3&ad_type=2",
        "/app/LevelRetention.php?app_type=43&virtual_device_id=dev-1&level=7&version=1.2.3",
        "/app/EventCount.php?app_type=43&virtual_device_id=dev-1&event_id=loadingAd&version=1.2.3",
        "/GameTimeLog.php?virtual_device_id=dev-1&app_type=43&open_time=" + open + "&update_time=" + later +
            "&version=1.2.3",
    };
    // Asserted, because comparing the lists is pointless until all nine requests are in.
    ASSERT_TRUE(server.waitForRequests(expected.size(), WAIT_MS));
    ASSERT_TRUE(pf::HttpClient::instance().waitIdle(WAIT_MS));
    EXPECT_EQ(server.targets(), expected); // and newUserProcess sent nothing

    for (const char* line : {"NetLogTool::interstitialShowed()...", "NetLogTool::rewardedShowed()...",
                             "NetLogTool::interstitialClicked()...", "NetLogTool::rewardedClicked()...",
                             "levelRetention level 7", "eventCount event_id loadingAd"})
        EXPECT_TRUE(pf::Log::contains(line)) << line;
    EXPECT_TRUE(pf::Log::contains(server.baseUrl() + expected[0])); // doGet logs the address
}

// Checks the encoding twice: through a whole report, where a raw "&" or "#" in a value would break
// the query apart, and directly on percentEncode. Only the values are encoded; the separators of
// the query stay as they are.
TEST_F(Telemetry, InsertedValuesArePercentEncoded) {
    answer("getDeviceID", "a&b c");
    answer("getAppVersionName", "1.0 béta#2");
    LocalHttpServer server;
    NetLogTool tool;
    tool.setBaseUrl(server.baseUrl());
    tool.eventCount("x=1&y z");
    ASSERT_TRUE(server.waitForRequests(1, WAIT_MS));
    // A space becomes %20 rather than "+", and "é" becomes its two UTF-8 bytes, C3 A9.
    EXPECT_EQ(server.targets().at(0), "/app/EventCount.php?app_type=43&virtual_device_id=a%26b%20c"
                                      "&event_id=x%3D1%26y%20z&version=1.0%20b%C3%A9ta%232");

    // Covers the unreserved characters, which pass unchanged, reserved ones, multi-byte UTF-8 and
    // empty input. The explicit length 3 keeps the zero byte, at which a plain literal would have
    // ended the string.
    const std::pair<std::string, std::string> cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},
        {"&= #+/?%", "%26%3D%20%23%2B%2F%3F%25"},
        {"é😀", "%C3%A9%F0%9F%98%80"},
        {std::string("a\0b", 3), "a%00b"},
        {"", ""},
    };
    for (const auto& [raw, encoded] : cases)
        EXPECT_EQ(NetLogTool::percentEncode(raw), encoded) << raw;
}

// Telemetry asks whoever installed the identity, not the host: here the test, with the
// advertising id left out.
TEST_F(Telemetry, ReportsCarryTheInstalledIdentity) {
    // The three functions give the device id, the advertising id and the version. The null one
    // must show up as an empty "idfa=" with the parameter still present.
    setTelemetryIdentity(
        {[] { return std::string("own-device"); }, nullptr, [] { return std::string("9.9"); }});
    // Forgets the calls made so far, so the empty list at the end proves that these two reports
    // never went to the host.
    h.host().clearCalls();
    LocalHttpServer server;
    NetLogTool tool;
    tool.setBaseUrl(server.baseUrl());
    tool.logVirtualDevidceID();
    tool.levelRetention(3);
    ASSERT_TRUE(server.waitForRequests(2, WAIT_MS));
    EXPECT_EQ(server.targets().at(0), "/Device.php?virtual_device_id=own-device&system_type=1"
                                      "&frame_width=1080&frame_height=2340&idfa=&app_type=43");
    EXPECT_EQ(server.targets().at(1), "/app/LevelRetention.php?app_type=43&virtual_device_id=own-device"
                                      "&level=3&version=9.9");
    EXPECT_TRUE(h.host().calls().empty());
    // Puts the bridge's identity back: the installed one is not part of the fixture, and other
    // tests expect the host's answers.
    bridge::installTelemetryIdentity();
}

// A default stream prints six significant digits and drops trailing zeros, so 1080 has no decimal
// point and 1234567 turns into 1.23457e+06.
TEST_F(Telemetry, FrameSizesPrintLikeADefaultFloatStream) {
    const std::pair<float, const char*> cases[] = {
        {1080.0f, "1080"}, {2340.0f, "2340"},           {1080.5f, "1080.5"},
        {0.25f, "0.25"},   {1234567.0f, "1.23457e+06"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(NetLogTool::formatFloat(value), text);
}

// A host callback arriving before the launch (an ad the host shows at start-up) makes the client
// before there is a view: the device report at launch still carries the real frame size.
TEST_F(Telemetry, AClientMadeBeforeTheViewReportsTheFrameSizeOfTheLaunch) {
    LocalHttpServer server;
    // Undoes the frame size the fixture set. The tool has to be created and used after this, or
    // the test would not cover a client older than the view.
    pf::Director::instance().reset(); // no view yet: a 0 x 0 frame
    NetLogTool tool;
    tool.setBaseUrl(server.baseUrl());
    tool.interstitialShowed();
    pf::Director::instance().setFrameSize({1080, 2340}); // the launch
    tool.logVirtualDevidceID();
    ASSERT_TRUE(server.waitForRequests(2, WAIT_MS));
    // Index 1, since the ad report sent before the launch comes first.
    EXPECT_EQ(server.targets().at(1), "/Device.php?virtual_device_id=dev-1&system_type=1"
                                      "&frame_width=1080&frame_height=2340&idfa=idfa-1&app_type=43");
}

TEST_F(Telemetry, AnEmptyBaseAddressSendsNothingAndAsksTheHostNothing) {
    NetLogTool tool;
    tool.setBaseUrl("");
    // Cleared after the setup so that the checks below see only what sendEveryReport causes.
    h.host().clearCalls();
    pf::HttpClient::instance().clearSent();
    sendEveryReport(tool);
    EXPECT_TRUE(pf::HttpClient::instance().sent().empty());
    EXPECT_TRUE(h.host().calls().empty());
}

// Covers both ways a server can fail to answer: one that accepts and stays silent, and a port that
// refuses. sent() counts requests handed to the client whatever their outcome, so both cases
// expect 8.
TEST_F(Telemetry, ReportsReturnAtOnceWhenTheServerIsDownOrSilent) {
    auto& http = pf::HttpClient::instance();
    NetLogTool tool;
    {
        // The inner scope decides when the server goes away: its destructor closes the connections
        // it holds, which releases the requests waiting on them.
        LocalHttpServer silent(LocalHttpServer::Mode::NeverAnswer);
        tool.setBaseUrl(silent.baseUrl());
        http.clearSent();
        sendEveryReport(tool);
        // Every call has returned while the first request still waits for its answer.
        ASSERT_TRUE(silent.waitForRequests(1, WAIT_MS));
        // A zero timeout only asks whether work is left. Had the reports waited for their answers,
        // this line would not have been reached with one outstanding.
        EXPECT_FALSE(http.waitIdle(0));
        EXPECT_EQ(http.sent().size(), 8u);
    } // the silent server closes its connections: the waiting requests fail now
    tool.setBaseUrl("http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()));
    http.clearSent();
    sendEveryReport(tool);
    EXPECT_EQ(http.sent().size(), 8u);
    // Requests left over from the silent server must have ended too before the client counts as
    // idle.
    EXPECT_TRUE(http.waitIdle(WAIT_MS));
    http.pollCompleted(); // the failures reach their empty handlers
}

TEST_F(Telemetry, GameOverAdIsReportedOnlyWhenReadyButTheHostIsAskedEitherWay) {
    LocalHttpServer server;
    // showGameOverAd() is a free function with no tool argument, so the test points the shared
    // instance at its server instead of making its own.
    NetLogTool& tool = NetLogTool::getInstance();
    tool.setBaseUrl(server.baseUrl());
    bool ready = false;
    // `ready` is captured by reference: setting it to true later changes the host's answer without
    // installing a new handler.
    h.host().setHandler(bridge::className_adSDK, "isGameOverAdReady", "()Z",
                        [&](const std::vector<HostValue>&) { return ready; });
    h.host().setHandler(ACTIVITY, "showGameOverAd", "()V",
                        [](const std::vector<HostValue>&) { return HostValue{}; });

    // Counts over the host's whole call list, which is not cleared between the two steps, so the
    // expected values are running totals: 1, then 2.
    auto hostShows = [&] {
        int shows = 0;
        for (const auto& call : h.host().calls())
            shows += call.classPath == ACTIVITY && call.method == "showGameOverAd" && call.signature == "()V";
        return shows;
    };
    pf::HttpClient::instance().clearSent();
    showGameOverAd(); // not ready: no report
    EXPECT_EQ(hostShows(), 1);
    EXPECT_TRUE(pf::HttpClient::instance().sent().empty());

    ready = true;
    showGameOverAd();
    EXPECT_EQ(hostShows(), 2);
    ASSERT_TRUE(server.waitForRequests(1, WAIT_MS));
    ASSERT_TRUE(pf::HttpClient::instance().waitIdle(WAIT_MS));
    // Exactly one request for two calls: the one made while not ready left nothing behind.
    // Asserted because the next lines index the list.
    ASSERT_EQ(server.targets().size(), 1u);
    EXPECT_NE(server.targets()[0].find("/app/EventCount.php?app_type=43&"), std::string::npos);
    EXPECT_NE(server.targets()[0].find("&event_id=gameOverAd&"), std::string::npos);
    // The shared instance outlives this server, so its address is emptied, which switches its
    // reports off for whatever runs next.
    tool.setBaseUrl("");
}

} // namespace
