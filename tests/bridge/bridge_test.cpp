// The bridge over the native host table: what the game side adds around the host calls (bounded
// text copies, debug lines, the reports before the ad calls, the store page, the callbacks).
// The calls reaching their Java methods are tested in a real JVM (tests/jni).

#include "bridge/bridge.hpp"
#include "platform/base/custom_events.hpp"
#include "platform/base/http.hpp"
#include "platform/base/log.hpp"
#include "platform/base/open_url.hpp"
#include "support/harness.hpp"
#include "support/local_http_server.hpp"
#include "telemetry/net_log_tool.hpp"

#include <climits>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using pf::HostValue;
const std::string ACTIVITY = bridge::className_appActivity;
const std::string TEXT_SIG = "()Ljava/lang/String;";

class Bridge : public ::testing::Test {
protected:
    void answer(const std::string& method, const std::string& text,
                const std::string& sig = "()Ljava/lang/String;") {
        h.host().setHandler(ACTIVITY, method, sig, [text](const std::vector<HostValue>&) { return text; });
    }
    testing_support::Harness h;
};

TEST_F(Bridge, LongTextsAreCutAtACharacterBoundaryToFitTheirBuffers) {
    const std::string a96(96, 'a');
    struct Case {
        std::string text;
        std::string identifier; // 100-byte buffer: at most 99 bytes
        std::string version;    // 50-byte buffer: at most 49 bytes
    };
    const Case cases[] = {
        {"short-é", "short-é", "short-é"},
        {std::string(99, 'x'), std::string(99, 'x'), std::string(49, 'x')},
        {std::string(150, 'x'), std::string(99, 'x'), std::string(49, 'x')},
        {a96 + "中", a96 + "中", std::string(49, 'a')},  // 99 bytes: fits exactly
        {a96 + "aaé", a96 + "aa", std::string(49, 'a')}, // é would end at byte 100
        {a96 + "😀", a96, std::string(49, 'a')},          // the emoji would straddle
        {std::string(48, 'v') + "é", std::string(48, 'v') + "é", std::string(48, 'v')}, // 50 bytes
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        answer("getDeviceID", c.text);
        answer("getIdfa", c.text);
        answer("getAppVersionName", c.text);
        EXPECT_EQ(bridge::takeText(getDeviceId()), c.identifier);
        EXPECT_EQ(bridge::takeText(getIdfa()), c.identifier);
        EXPECT_EQ(std::string(getAppVersionId()), c.version);
    }

    // Malformed input (continuation bytes only) is still bounded, not scanned past the buffer.
    char buffer[8];
    EXPECT_EQ(bridge::copyUtf8Bounded(std::string(20, '\x80'), buffer, sizeof buffer), 7u);
    EXPECT_EQ(bridge::copyUtf8Bounded("abc", buffer, 0), 0u);
}

TEST_F(Bridge, TheVersionNameLivesInOneSharedBuffer) {
    answer("getAppVersionName", "1.0");
    const char* first = getAppVersionId();
    answer("getAppVersionName", "2.0");
    const char* second = getAppVersionId();
    EXPECT_EQ(first, second);
    EXPECT_STREQ(first, "2.0");
}

TEST_F(Bridge, TheRateTextIsAskedForByKeyAndNotShortened) {
    const std::string text = "★ " + std::string(300, 'r');
    answer("getText", text, "(Ljava/lang/String;)Ljava/lang/String;");
    EXPECT_EQ(bridge::takeText(getRateContent()), text);
    ASSERT_EQ(h.host().calls().size(), 1u);
    EXPECT_EQ(h.host().calls()[0].args, (std::vector<HostValue>{std::string("rateText")}));

    // A host without the method: an empty text, still a buffer the caller can free.
    h.host().removeHandler(ACTIVITY, "getText", "(Ljava/lang/String;)Ljava/lang/String;");
    EXPECT_EQ(bridge::takeText(getRateContent()), "");
    EXPECT_EQ(bridge::takeText(nullptr), "");
}

TEST_F(Bridge, DebugLinesNameTheCallBeforeTheHostIsCalled) {
    std::vector<std::string> linesAtCall;
    for (const auto& [method, sig] : std::vector<std::pair<std::string, std::string>>{
             {"vibrate", "(I)V"}, {"startLevel", "(I)V"}, {"failLevel", "(I)V"}}) {
        h.host().setHandler(ACTIVITY, method, sig, [&](const std::vector<HostValue>&) {
            linesAtCall.push_back(pf::Log::recent().back());
            return HostValue{};
        });
    }
    h.host().setHandler(bridge::className_adSDK, "reloadAds", "()V", [&](const std::vector<HostValue>&) {
        linesAtCall.push_back(pf::Log::recent().back());
        return HostValue{};
    });
    vibrantion();
    startLevel(3);
    failLevel(12);
    reloadAds();
    EXPECT_EQ(linesAtCall, (std::vector<std::string>{"======手机震动======", "startLevel 3", "failLevel 12",
                                                     "reloadAds"}));
    EXPECT_EQ(h.host().calls()[0].args, (std::vector<HostValue>{bridge::VIBRATION_MS}));
}

TEST_F(Bridge, LoadingAndBackgroundAdsAreReportedBeforeTheHostShowsThem) {
    testing_support::LocalHttpServer server;
    NetLogTool::getInstance().setBaseUrl(server.baseUrl());
    h.host().clearCalls();
    answer("getAppVersionName", "1.0");
    for (const char* method : {"showLoadingAd", "showBackgroundAd"})
        h.host().setHandler(ACTIVITY, method, "()V",
                            [](const std::vector<HostValue>&) { return HostValue{}; });

    showLoadingAd();
    showBackgroundAd();
    // The report (which asks for the version) is built before each show.
    std::vector<std::string> order;
    for (const auto& call : h.host().calls())
        order.push_back(call.method);
    EXPECT_EQ(order, (std::vector<std::string>{"getAppVersionName", "showLoadingAd", "getAppVersionName",
                                               "showBackgroundAd"}));
    ASSERT_TRUE(server.waitForRequests(2, 20000));
    const auto targets = server.targets();
    EXPECT_NE(targets.at(0).find("&event_id=loadingAd&"), std::string::npos);
    EXPECT_NE(targets.at(1).find("&event_id=backgroundAd&"), std::string::npos);
    ASSERT_TRUE(pf::HttpClient::instance().waitIdle(20000));
    NetLogTool::getInstance().setBaseUrl("");
}

TEST_F(Bridge, RateOpensTheStorePageSetting) {
    const char* saved = std::getenv("BLOCKGAME_STORE_URL");
    const std::string savedValue = saved ? saved : "";

    unsetenv("BLOCKGAME_STORE_URL");
    rate();
    setenv("BLOCKGAME_STORE_URL", "https://store.example/page?id=1", 1);
    rate();
    setenv("BLOCKGAME_STORE_URL", "", 1); // set but empty: nothing to open
    rate();
    EXPECT_EQ(pf::OpenUrl::opened(),
              (std::vector<std::string>{BLOCKGAME_STORE_URL_DEFAULT, "https://store.example/page?id=1"}));

    if (saved)
        setenv("BLOCKGAME_STORE_URL", savedValue.c_str(), 1);
    else
        unsetenv("BLOCKGAME_STORE_URL");
}

TEST_F(Bridge, RewardedClosedDeliversOneForAnyPositiveValueAndZeroOtherwise) {
    std::vector<std::int32_t> delivered;
    pf::CustomEvents::instance().addListener("rewardedClosed", [&](pf::CustomEvent& e) {
        delivered.push_back(*static_cast<std::int32_t*>(e.userData));
    });
    for (int v : {0, 1, 2, -1, INT_MAX, INT_MIN})
        EXPECT_TRUE(bridge::deliverCallback("rewardedClosed", v));
    EXPECT_EQ(delivered, (std::vector<std::int32_t>{0, 1, 1, 0, 1, 0}));
    EXPECT_TRUE(pf::Log::contains("rewardedClosed 1"));

    EXPECT_TRUE(bridge::deliverCallback("interstitialLoaded"));
    EXPECT_TRUE(bridge::deliverCallback("interstitialClosed"));
    EXPECT_FALSE(bridge::deliverCallback("noSuchCallback"));
    EXPECT_EQ(delivered.size(), 6u);
}

// Callbacks nobody is there to take: before any screen listens, after the listening screen left,
// arriving inside a delivery (a host answering showRewarded at once), under names that are not
// callbacks, and during the quit: each is harmless and grants nothing to anyone not listening.
TEST_F(Bridge, CallbacksWithNoScreenToTakeThemAreHarmless) {
    auto& events = pf::CustomEvents::instance();
    std::vector<std::int32_t> delivered;
    auto record = [&](pf::CustomEvent& e) { delivered.push_back(*static_cast<std::int32_t*>(e.userData)); };

    // Before any screen: every callback with any value.
    for (const bridge::HostCallback& callback : bridge::hostCallbacks())
        for (int v : {0, 1, -1, INT_MIN, INT_MAX})
            EXPECT_TRUE(bridge::deliverCallback(callback.name, v)) << callback.name;
    EXPECT_TRUE(pf::Log::contains("rewardedClosed 1"));
    EXPECT_TRUE(pf::Log::contains("rewardedClosed 0"));

    // The screen that asked for the ad has left.
    events.removeListener(events.addListener("rewardedClosed", record));
    EXPECT_TRUE(bridge::deliverCallback("rewardedClosed", 1));
    EXPECT_TRUE(delivered.empty());

    // A host with no ad to show closes it inside showRewarded, inside a delivery: the inner result
    // arrives and the outer payload is still the outer one afterwards.
    h.host().setHandler(ACTIVITY, "showRewarded", "()V", [](const std::vector<HostValue>&) {
        bridge::deliverCallback("rewardedClosed", 0);
        return HostValue{};
    });
    bool asked = false;
    events.addListener("rewardedClosed", [&](pf::CustomEvent& e) {
        const auto* earned = static_cast<std::int32_t*>(e.userData);
        delivered.push_back(*earned);
        if (asked) return;
        asked = true;
        showRewarded();
        delivered.push_back(*earned);
    });
    EXPECT_TRUE(bridge::deliverCallback("rewardedClosed", 1));
    EXPECT_EQ(delivered, (std::vector<std::int32_t>{1, 0, 1}));

    // Names that are no callback reach nobody.
    delivered.clear();
    for (std::string_view name :
         {std::string_view(""), std::string_view("rewardedclosed"), std::string_view("rewardedClosed "),
          std::string_view("rewardedClosed\0", 15)})
        EXPECT_FALSE(bridge::deliverCallback(name, 1)) << name;
    EXPECT_TRUE(delivered.empty());

    // The process is quitting: the ad reports of late callbacks go nowhere.
    testing_support::LocalHttpServer server;
    NetLogTool::getInstance().setBaseUrl(server.baseUrl());
    pf::HttpClient::instance().shutDown();
    for (const char* name : {"interstitialShowedToJni", "rewardedClickedToJni"})
        EXPECT_TRUE(bridge::deliverCallback(name));
    EXPECT_FALSE(server.waitForRequests(1, 300));
    NetLogTool::getInstance().setBaseUrl("");
}

} // namespace
