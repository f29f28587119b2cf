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

std::string clickhouseBinary() {
    for (const char* p : {"/usr/sbin/clickhouse-server", "/usr/bin/clickhouse-server"})
        if (::access(p, X_OK) == 0) return p;
    return "";
}

std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class ClickHouse {
public:
    explicit ClickHouse(const std::string& dir) : dir_(dir), http_(freePort()), tcp_(freePort()) {
        std::ofstream(dir + "/users.xml")
            << "<yandex><profiles><default></default></profiles><users><default>"
               "<password></password><networks><ip>127.0.0.1</ip></networks>"
               "<profile>default</profile><quota>default</quota></default></users>"
               "<quotas><default></default></quotas></yandex>\n";
        std::ofstream(dir + "/config.xml")
            << "<yandex><logger><level>warning</level><log>" << dir << "/server.log</log><errorlog>" << dir
            << "/error.log</errorlog><console>0</console></logger><http_port>" << http_
            << "</http_port><tcp_port>" << tcp_ << "</tcp_port><listen_host>127.0.0.1</listen_host><path>"
            << dir << "/data/</path><tmp_path>" << dir << "/tmp/</tmp_path><users_config>" << dir
            << "/users.xml</users_config><default_profile>default</default_profile>"
               "<default_database>default</default_database><mark_cache_size>268435456</mark_cache_size></"
               "yandex>\n";
        start();
    }
    ~ClickHouse() { kill(); }

    void start() {
        pid_ = ::fork();
        if (pid_ == 0) {
            const std::string config = "--config-file=" + dir_ + "/config.xml";
            const std::string exe = clickhouseBinary();
            ::execl(exe.c_str(), exe.c_str(), config.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 300; ++i) {
            if (get(http_, "/ping").status == 200) return;
            std::this_thread::sleep_for(100ms);
        }
    }
    void kill() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    bool up() const { return get(http_, "/ping").status == 200; }
    std::uint16_t port() const { return http_; }
    // A query's answer (GET, as ClickHouse takes read-only queries).
    std::string query(const std::string& sql) const {
        return get(http_, "/?query=" + percentEncode(sql)).body;
    }

private:
    std::string dir_;
    std::uint16_t http_, tcp_;
    pid_t pid_ = -1;
};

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
    EXPECT_EQ(std::atoll(all.c_str()), acked.load()) << "a report reached ClickHouse twice";
    std::cout << "reports acknowledged: " << acked << ", while ClickHouse was down: " << acked - beforeStop
              << "\n";
}

} // namespace
