// Quitting the real game while its telemetry server refuses, never answers or answers late: the
// run still ends at once with status 0, what was still out is abandoned with one line, and a
// live server gets the last reports made before the quit.

#include "run_fixture.hpp"
#include "support/local_http_server.hpp"

#include <algorithm>
#include <chrono>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using desktop_test::ChildResult;
using desktop_test::ScriptedRun;
using testing_support::LocalHttpServer;

using TelemetryQuit = ScriptedRun;

int linesWith(const std::string& text, const std::string& part) {
    std::istringstream in(text);
    int n = 0;
    for (std::string line; std::getline(in, line);)
        n += line.find(part) != std::string::npos;
    return n;
}

TEST_F(TelemetryQuit, AQuitNeverWaitsForTheServer) {
    using Mode = LocalHttpServer::Mode;
    LocalHttpServer live;
    LocalHttpServer silent(Mode::NeverAnswer); // holds every connection as long as it runs
    LocalHttpServer late(Mode::AnswerLate, std::chrono::seconds(5));
    struct Case {
        const char* name;
        std::string base;
        const LocalHttpServer* server; // null: nothing listens, the connection is refused
        bool abandoned;
    };
    const Case cases[] = {
        {"live", live.baseUrl(), &live, false},
        {"refused", "http://127.0.0.1:" + std::to_string(LocalHttpServer::closedPort()), nullptr, false},
        {"silent", silent.baseUrl(), &silent, true},
        {"late", late.baseUrl(), &late, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The launch reports the device and the run's start; the loading ad makes two more (its
        // event, then the host's "showed" callback); the quit comes in the same frame.
        const auto start = std::chrono::steady_clock::now();
        const ChildResult r =
            run("hostcall showLoadingAd\nquit\n", {}, {{"BLOCKGAME_TELEMETRY_URL", c.base}});
        const auto took = std::chrono::steady_clock::now() - start;
        ASSERT_EQ(r.status, 0) << r.err;
        // A hang, not a speed: a request alone may take 10 s before the client gives up on it.
        EXPECT_LT(took, std::chrono::seconds(9));
        EXPECT_EQ(linesWith(r.err, "abandoned at shutdown"), c.abandoned ? 1 : 0) << r.err;
        if (!c.server) continue;
        const auto targets = c.server->targets();
        const char* const expected[] = {"/Device.php?", "/GameTimeLog.php?", "/app/EventCount.php?",
                                        "/app/AdShow.php?"};
        ASSERT_EQ(targets.size(), std::size(expected)) << r.err;
        for (std::size_t i = 0; i < targets.size(); ++i)
            EXPECT_EQ(targets[i].rfind(expected[i], 0), 0u) << targets[i];
        if (c.abandoned) { // all four, unless a slow machine let the late server answer some
            const std::size_t left = targets.size() - c.server->answered();
            EXPECT_EQ(linesWith(r.err, "http: " + std::to_string(left) + " requests abandoned at shutdown"),
                      1)
                << r.err;
        }
    }
}

} // namespace
