#include "platform/base/http.hpp"
#include "platform/base/log.hpp"
#include "support/local_http_server.hpp"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

namespace {

using pf::HttpClient;
using pf::HttpResponse;
using testing_support::LocalHttpServer;

constexpr long WAIT_MS = 20000; // generous bound for a loaded machine; never a speed check

TEST(HttpClient, GetReachesTheServerIntactAndCompletesOnlyInPoll) {
    LocalHttpServer server;
    HttpClient client;
    const std::string first = "/app/EventCount.php?app_type=43&event_id=a%20b%2F%E4%C3&version=1.0";
    const std::string second = "/Device.php?virtual_device_id=x";

    std::vector<HttpResponse> seen;
    std::thread::id callbackThread;
    client.get(server.baseUrl() + first, [&](const HttpResponse& r) {
        seen.push_back(r);
        callbackThread = std::this_thread::get_id();
        client.get(server.baseUrl() + second, [&](const HttpResponse& r2) { seen.push_back(r2); });
    });

    ASSERT_TRUE(client.waitIdle(WAIT_MS));
    EXPECT_TRUE(seen.empty()); // finished, but nothing runs until the game thread polls
    client.pollCompleted();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].ok) << seen[0].error;
    EXPECT_EQ(seen[0].status, 200);
    EXPECT_EQ(seen[0].url, server.baseUrl() + first);
    EXPECT_EQ(callbackThread, std::this_thread::get_id());

    // The callback queued the next request without deadlocking the client.
    ASSERT_TRUE(client.waitIdle(WAIT_MS));
    client.pollCompleted();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[1].ok) << seen[1].error;
    EXPECT_EQ(server.targets(), (std::vector<std::string>{first, second}));
    EXPECT_EQ(client.sent(), (std::vector<std::string>{server.baseUrl() + first, server.baseUrl() + second}));
}

TEST(HttpClient, DeadOrSilentServersAndOtherSchemesFailWithoutBlockingTheCaller) {
    LocalHttpServer silent(LocalHttpServer::Mode::NeverAnswer);
    const std::string urls[] = {
        "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()) + "/Device.php",
        silent.baseUrl() + "/GameTimeLog.php?open_time=1",
        "file:///etc/hostname",
        "gopher://127.0.0.1:" + std::to_string(silent.port()) + "/",
    };
    for (const auto& url : urls) {
        SCOPED_TRACE(url);
        HttpClient client;
        client.setTimeouts(200, 300);
        std::optional<HttpResponse> result;
        client.get(url, [&](const HttpResponse& r) { result = r; });
        EXPECT_FALSE(result.has_value());
        EXPECT_EQ(client.sent(), std::vector<std::string>{url});

        ASSERT_TRUE(client.waitIdle(WAIT_MS));
        client.pollCompleted();
        ASSERT_TRUE(result.has_value());
        EXPECT_FALSE(result->ok);
        EXPECT_FALSE(result->error.empty());
        EXPECT_TRUE(result->body.empty());
    }
    EXPECT_EQ(silent.targets(), std::vector<std::string>{"/GameTimeLog.php?open_time=1"});
}

TEST(HttpClient, ASilentServerHoldsUpNoRequestBehindIt) {
    LocalHttpServer silent(LocalHttpServer::Mode::NeverAnswer);
    LocalHttpServer live;
    HttpClient client;
    client.setTimeouts(60000, 600000);
    int hung = 0;
    for (int i = 0; i < 4; ++i)
        client.get(silent.baseUrl() + "/hang" + std::to_string(i), [&](const HttpResponse&) { ++hung; });
    std::optional<HttpResponse> answered;
    client.get(live.baseUrl() + "/Device.php", [&](const HttpResponse& r) { answered = r; });

    // All five are out at once; the live answer arrives while the others still hang.
    ASSERT_TRUE(silent.waitForRequests(4, WAIT_MS));
    ASSERT_TRUE(live.waitForRequests(1, WAIT_MS));
    for (int i = 0; i < 2000 && !answered; ++i) {
        client.pollCompleted();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(answered.has_value());
    EXPECT_TRUE(answered->ok) << answered->error;
    EXPECT_EQ(hung, 0);
}

TEST(HttpClient, DestroyingTheClientAbandonsHangingRequests) {
    LocalHttpServer silent(LocalHttpServer::Mode::NeverAnswer);
    bool called = false;
    {
        HttpClient client;
        client.setTimeouts(60000, 600000);
        client.get(silent.baseUrl() + "/hang", [&](const HttpResponse&) { called = true; });
        client.get(silent.baseUrl() + "/hang-too", [&](const HttpResponse&) { called = true; });
        ASSERT_TRUE(silent.waitForRequests(2, WAIT_MS));
        EXPECT_FALSE(client.waitIdle(0));
    }
    EXPECT_FALSE(called);
}

// Quitting: what is still out gets a grace, then is abandoned with one line; nothing waits for a
// server that does not answer.
TEST(HttpClient, ShuttingDownGivesRequestsAGraceThenAbandonsWhatIsStillOut) {
    using Mode = LocalHttpServer::Mode;
    LocalHttpServer live;
    LocalHttpServer silent(Mode::NeverAnswer);
    LocalHttpServer late(Mode::AnswerLate, std::chrono::milliseconds(5000));
    const std::string refused = "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort());
    struct Case {
        const char* name;
        std::string base;
        const LocalHttpServer* server; // null: nothing listens
        long graceMs;
        std::size_t abandoned;
    };
    const int requests = 20; // more than run side by side: some are still queued at shutdown
    const Case cases[] = {
        {"live", live.baseUrl(), &live, WAIT_MS, 0},
        {"refused", refused, nullptr, WAIT_MS, 0},
        {"silent", silent.baseUrl(), &silent, 300, requests},
        {"late", late.baseUrl(), &late, 300, requests},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Log::clearRecent();
        HttpClient client;
        client.setTimeouts(60000, 600000); // only the shutdown may cut a request short
        int called = 0;
        for (int i = 0; i < requests; ++i)
            client.get(c.base + "/r" + std::to_string(i), [&](const HttpResponse&) { ++called; });
        // A live server is not waited for: the grace alone must let its requests through.
        if (c.abandoned > 0) {
            ASSERT_TRUE(c.server->waitForRequests(16, WAIT_MS));
        }

        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(client.shutDown(c.graceMs), c.abandoned);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60)); // a hang, not a speed
        if (c.server == &live) {
            EXPECT_EQ(live.targets().size(), std::size_t(requests));
        }

        client.pollCompleted(); // finished requests still report; abandoned ones never do
        EXPECT_EQ(called, requests - int(c.abandoned));
        const auto& lines = pf::Log::recent();
        const auto said = std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.find("abandoned at shutdown") != std::string::npos;
        });
        EXPECT_EQ(said, c.abandoned > 0 ? 1 : 0);
        if (c.abandoned > 0) {
            EXPECT_TRUE(
                pf::Log::contains("http: 20 requests abandoned at shutdown (no answer within 300 ms)"));
        }

        // Shut down: later requests go nowhere and a second shutdown does nothing.
        client.get(c.base + "/after");
        EXPECT_EQ(client.sent().size(), std::size_t(requests));
        EXPECT_EQ(client.shutDown(), 0u);
    }
}

// The game's client starts after the first frame: what is asked before waits, then goes in order;
// a client shut down before it started still sends what it holds, within the grace.
TEST(HttpClient, RequestsBeforeTheStartWaitForItOrForTheShutdown) {
    LocalHttpServer server;
    int answered = 0;
    {
        HttpClient client(HttpClient::Start::later);
        client.get(server.baseUrl() + "/first", [&](const HttpResponse& r) { answered += r.ok; });
        client.get(server.baseUrl() + "/second", [&](const HttpResponse& r) { answered += r.ok; });
        EXPECT_FALSE(server.waitForRequests(1, 200)); // nothing goes out before the start
        client.start();
        ASSERT_TRUE(client.waitIdle(WAIT_MS));
        client.pollCompleted();
        EXPECT_EQ(answered, 2);
        EXPECT_EQ(server.targets(), (std::vector<std::string>{"/first", "/second"}));
    }
    HttpClient quitting(HttpClient::Start::later);
    quitting.get(server.baseUrl() + "/last");
    EXPECT_EQ(quitting.shutDown(WAIT_MS), 0u);
    EXPECT_EQ(server.targets().back(), "/last");
}

// Without libcurl on the machine nothing is sent: every request fails at once (before the start
// and after it), one line says why, and the client shuts down as usual.
TEST(HttpClient, WithoutTheLibraryEveryRequestFailsAtOnceAndOneLineSaysSo) {
    LocalHttpServer server;
    pf::Log::clearRecent();
    HttpClient client(HttpClient::Start::later, "libcurl-not-installed.so.4");
    std::vector<HttpResponse> seen;
    client.get(server.baseUrl() + "/before", [&](const HttpResponse& r) { seen.push_back(r); });
    client.start();
    client.start();
    client.pollCompleted();
    EXPECT_EQ(seen.size(), 1u); // what waited for the start fails with it
    client.get(server.baseUrl() + "/after", [&](const HttpResponse& r) { seen.push_back(r); });
    EXPECT_TRUE(client.waitIdle(0));
    client.pollCompleted();
    ASSERT_EQ(seen.size(), 2u);
    for (const HttpResponse& r : seen) {
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.error.find("libcurl-not-installed.so.4"), std::string::npos) << r.error;
    }
    const auto& lines = pf::Log::recent();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) { return l.find("http: cannot use") != std::string::npos; }),
        1);
    EXPECT_EQ(client.shutDown(), 0u);
    EXPECT_FALSE(server.waitForRequests(1, 200));
}

} // namespace
