// SIGKILL under load, again and again: after every restart each report that was answered 200 is
// in the store (the load counts its 200s; the store holds at least that many). The kills per run
// come from TELEMETRY_SERVER_KILLS (5 unless set; the long run is 100).

#include "server_process.hpp"

#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <thread>

namespace {

using namespace server_test;
using namespace std::chrono_literals;

int kills() {
    const char* n = std::getenv("TELEMETRY_SERVER_KILLS");
    return n && std::atoi(n) > 0 ? std::atoi(n) : 5;
}

// Clients on kept-alive connections sending reports until told to stop, counting the 200s.
class Load {
public:
    Load(std::uint16_t port, int clients) {
        for (int i = 0; i < clients; ++i)
            threads_.emplace_back([this, port, i] { run(port, i); });
    }
    ~Load() { stop(); }
    void stop() {
        stop_ = true;
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }
    long long acknowledged() const { return acked_; }

private:
    void run(std::uint16_t port, int client) {
        long long n = 0;
        while (!stop_) {
            Connection c(port);
            if (!c.ok()) break; // the server is gone
            for (;;) {
                const Response r = c.get(levelTarget(int(n++ % 50), "load" + std::to_string(client)));
                if (r.status == 200) ++acked_;
                if (r.status == 0 || r.closed || stop_) break;
            }
        }
    }
    std::atomic<bool> stop_{false};
    std::atomic<long long> acked_{0};
    std::vector<std::thread> threads_;
};

TEST(ServerKill, EveryAcknowledgedReportSurvivesSigkillUnderLoad) {
    TempDir dir;
    const std::string db = dir.file("k.db");
    std::mt19937 random(20270101);
    long long acknowledged = 0;
    const int n = kills();
    for (int round = 0; round < n; ++round) {
        ServerProcess server({"--db", db});
        ASSERT_TRUE(server.running()) << server.output();
        // What the earlier rounds had acknowledged is all there after the restart.
        const auto kept = rows(db, "level_retention");
        ASSERT_TRUE(kept);
        ASSERT_GE(*kept, acknowledged) << "round " << round;
        Load load(server.port(), 16);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(150, 600)(random)));
        server.kill();
        load.stop();
        acknowledged += load.acknowledged();
        ASSERT_GT(load.acknowledged(), 0) << "round " << round << ": no report was answered";
    }
    ServerProcess last({"--db", db});
    ASSERT_TRUE(last.running());
    const auto kept = rows(db, "level_retention");
    ASSERT_TRUE(kept);
    EXPECT_GE(*kept, acknowledged);
    std::cout << "kills: " << n << ", reports acknowledged: " << acknowledged << ", kept: " << *kept << "\n";
}

} // namespace
