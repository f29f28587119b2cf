// ClickHouse as the store: Debian's clickhouse-server started here with a small configuration in a
// scratch folder, on 127.0.0.1 only. The same reports give the same dashboard as on SQLite; and
// ClickHouse stopped and started again under load loses none and counts none twice (the spool).
// Skipped, saying so, only when clickhouse-server is not installed.

#include "server_process.hpp"

#include <atomic>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace server_test;
using namespace std::chrono_literals;

// The same reports for both stores.
std::vector<std::string> reports() {
    std::vector<std::string> r;
    for (int d = 0; d < 5; ++d) {
        const std::string id = "dev" + std::to_string(d);
        r.push_back(deviceTarget(id, d % 2 ? "6D92078A-8246" : ""));
        r.push_back(gameTimeTarget(id, 1798800000 + d, 1798800000 + d, d < 3 ? "1.0" : "1.1"));
        r.push_back(gameTimeTarget(id, 1798800000 + d, 1798800000 + d + 70 * d));
        for (int l = 1; l <= d + 1; ++l)
            r.push_back(levelTarget(l, id));
        r.push_back(adTarget(false, 1 + d % 2, id));
        if (d % 2) r.push_back(adTarget(true, 2, id));
        r.push_back(eventTarget(d % 2 ? "gameOverAd" : "a\\b'c\"d", id));
    }
    return r;
}

class ClickHouseStore : public ::testing::Test {
protected:
    void SetUp() override {
        if (clickhouseBinary().empty())
            GTEST_SKIP() << "clickhouse-server is not installed (tools/install-deps.sh)";
        clickhouse = std::make_unique<ClickHouse>(dir.path());
        ASSERT_TRUE(clickhouse->up()) << "clickhouse-server did not start";
    }
    std::vector<std::string> serverArgs() const {
        return {"--store",    "clickhouse://127.0.0.1:" + std::to_string(clickhouse->port()) + "/telemetry",
                "--idfa-key", "k",
                "--db",       dir.file("server"),
                "--batch-ms", "5"};
    }
    TempDir dir;
    std::unique_ptr<ClickHouse> clickhouse;
};

TEST_F(ClickHouseStore, TheSameReportsGiveTheSameDashboardAsSqlite) {
    ServerProcess onClickHouse(serverArgs());
    TempDir sqliteDir;
    ServerProcess onSqlite({"--db", sqliteDir.file("t.db"), "--idfa-key", "k"});
    ASSERT_TRUE(onClickHouse.running()) << onClickHouse.output();
    for (const auto& t : reports()) {
        ASSERT_EQ(get(onClickHouse.port(), t).status, 200) << t;
        ASSERT_EQ(get(onSqlite.port(), t).status, 200) << t;
    }
    for (const char* view : {"/api/summary", "/api/summary?version=1.1", "/api/levels?from=2000-01-01"}) {
        const Response a = get(onClickHouse.port(), view), b = get(onSqlite.port(), view);
        EXPECT_EQ(a.status, 200) << a.body;
        EXPECT_EQ(a.body, b.body) << view;
    }
    // Monthly partitions.
    EXPECT_NE(clickhouse
                  ->query("SELECT partition_key FROM system.tables WHERE database = 'telemetry' AND "
                          "name = 'ad_show'")
                  .find("toYYYYMM"),
              std::string::npos);
}

TEST_F(ClickHouseStore, StoppedAndStartedUnderLoadNoneIsLostNoneCountsTwice) {
    ServerProcess server(serverArgs());
    ASSERT_TRUE(server.running()) << server.output();
    std::atomic<bool> stop{false};
    std::atomic<long long> acked{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 4; ++c)
        clients.emplace_back([&, c] {
            Connection conn(server.port());
            for (int n = 0; !stop; ++n) {
                const Response r = conn.get(levelTarget(n % 30, "load" + std::to_string(c)));
                if (r.status == 200) ++acked;
                if (r.status == 0) break;
            }
        });
    std::this_thread::sleep_for(700ms);
    clickhouse->kill();
    const long long beforeStop = acked;
    std::this_thread::sleep_for(1500ms); // answered from the spool meanwhile
    EXPECT_GT(acked - beforeStop, 0) << "no report was taken while ClickHouse was down";
    clickhouse->start();
    ASSERT_TRUE(clickhouse->up());
    std::this_thread::sleep_for(700ms);
    stop = true;
    for (auto& t : clients)
        t.join();
    // The spool drains into ClickHouse, in order.
    std::string distinct, all;
    for (int i = 0; i < 100; ++i) {
        distinct = clickhouse->query("SELECT uniqExact(report_id) FROM telemetry.level_retention");
        if (std::atoll(distinct.c_str()) >= acked) break;
        std::this_thread::sleep_for(100ms);
    }
    all = clickhouse->query("SELECT count() FROM telemetry.level_retention");
    EXPECT_EQ(std::atoll(distinct.c_str()), acked.load()) << distinct << " / " << server.output();
    // A batch whose insert landed as ClickHouse was killed, before its answer, is sent again from
    // the spool: its rows may stand twice, but every count is over distinct report ids.
    EXPECT_GE(std::atoll(all.c_str()), std::atoll(distinct.c_str()));
    std::cout << "reports acknowledged: " << acked << ", while ClickHouse was down: " << acked - beforeStop
              << ", rows sent twice: " << std::atoll(all.c_str()) - std::atoll(distinct.c_str()) << "\n";
}

} // namespace
