// The real server over 127.0.0.1: keep-alive, every refusal's status, caps, time-outs, the
// answer that waits for the store, and the database as it is left.

#include "server_process.hpp"

#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sqlite3.h>
#include <thread>

namespace {

using namespace server_test;
using namespace std::chrono_literals;

struct Server {
    explicit Server(std::vector<std::string> extra = {}) : process(argsFor(extra)) {}
    std::vector<std::string> argsFor(std::vector<std::string> extra) {
        extra.insert(extra.begin(), {"--db", dir.file("t.db")});
        return extra;
    }
    TempDir dir;
    ServerProcess process;
};

TEST(HttpServer, KeepAliveCarriesManyReportsOfEveryKindAndEachIsStored) {
    Server s;
    ASSERT_TRUE(s.process.running()) << s.process.output();
    Connection c(s.process.port());
    const std::string targets[] = {deviceTarget("d1", "ABCD-1"), gameTimeTarget("d1", 1700000000, 1700000000),
                                   adTarget(false, 1, "d1"),     adTarget(true, 2, "d1"),
                                   levelTarget(2, "d1"),         eventTarget("gameOverAd", "d1")};
    for (int round = 0; round < 3; ++round)
        for (const auto& t : targets) {
            const Response r = c.get(t);
            EXPECT_EQ(r.status, 200) << t << " " << r.body;
            EXPECT_FALSE(r.closed);
        }
    // Answered 200 means committed: the rows are there before the server is asked anything else.
    for (const char* table : {"device", "game_time", "ad_show", "ad_click", "level_retention", "event_count"})
        EXPECT_EQ(rows(s.dir.file("t.db"), table), 3) << table;
    EXPECT_EQ(s.process.stop(), 0) << "SIGTERM ends it cleanly: " << s.process.output();
}

TEST(HttpServer, PipelinedRequestsAreAnsweredInOrder) {
    Server s;
    Connection c(s.process.port());
    std::string burst;
    for (int i = 0; i < 20; ++i)
        burst += "GET " + levelTarget(i, "p") + " HTTP/1.1\r\nHost: x\r\n\r\n";
    burst += "GET /nothing HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(c.send(burst));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(c.read().status, 200) << i;
    EXPECT_EQ(c.read().status, 404);
    EXPECT_EQ(rows(s.dir.file("t.db"), "level_retention"), 20);
}

TEST(HttpServer, RefusalsHaveTheirStatusAndReasonAndNothingIsStored) {
    Server s;
    const std::uint16_t port = s.process.port();
    const struct {
        std::string target;
        int status;
        const char* body;
    } cases[] = {
        {"/app/AdShow.php?app_type=42&virtual_device_id=d&version=1&ad_type=1", 400, "app_type: not 43\n"},
        {"/app/AdShow.php?app_type=43&virtual_device_id=d&version=1", 400, "ad_type: missing\n"},
        {"/app/LevelRetention.php?app_type=43&virtual_device_id=d&level=x&version=1", 400,
         "level: not an integer\n"},
        {"/app/EventCount.php?app_type=43&virtual_device_id=%C0%AF&event_id=e&version=1", 400,
         "virtual_device_id: not UTF-8\n"},
        {"/app/AdShow.php", 400, "virtual_device_id: missing\n"},
        {"/Device.php.bak?x=1", 404, "no such report\n"},
        {"/app/../Device.php", 404, "no such report\n"},
        {"/api/nothing", 404, "no such view\n"},
        {"/dashboard?from=2027-02-30", 400, "from: not a date (YYYY-MM-DD)\n"},
    };
    for (const auto& c : cases) {
        const Response r = get(port, c.target);
        EXPECT_EQ(r.status, c.status) << c.target;
        EXPECT_EQ(r.body, c.body) << c.target;
    }
    for (const char* table : {"device", "ad_show", "level_retention", "event_count"})
        EXPECT_EQ(rows(s.dir.file("t.db"), table), 0) << table;
    const Response stats = get(port, "/api/stats");
    EXPECT_NE(stats.body.find("\"rejected\":5"), std::string::npos) << stats.body;
    EXPECT_NE(stats.body.find("\"not_found\":2"), std::string::npos) << stats.body;
}

TEST(HttpServer, MalformedRequestsGetADefinedAnswerAndTheServerGoesOn) {
    Server s({"--max-url", "1024", "--max-header", "2048"});
    const std::uint16_t port = s.process.port();
    const struct {
        std::string bytes;
        int status;
    } cases[] = {
        {"GARBAGE\r\n\r\n", 400},
        {"GET / HTTP/9.9\r\n\r\n", 400},
        {"GET /dashboard HTTP/1.1\r\nBad Header\r\n\r\n", 400},
        {"POST /Device.php HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 405},
        {"GET /Device.php HTTP/1.1\r\nHost: x\r\nContent-Length: 3\r\n\r\nabc", 400},
        {"GET /" + std::string(2000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"GET /" + std::string(1000000, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414},
        {"GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(3000, 'b') + "\r\n\r\n", 431},
        {[] {
             std::string flood = "GET / HTTP/1.1\r\nHost: x\r\n";
             for (int i = 0; i < 500; ++i)
                 flood += "X-" + std::to_string(i) + ": 1\r\n";
             return flood + "\r\n";
         }(),
         431},
        {"GET /\xff\xfe HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"GET /dashboard HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
         400},
    };
    for (const auto& c : cases) {
        Connection conn(port);
        conn.send(c.bytes);
        const Response r = conn.read();
        EXPECT_EQ(r.status, c.status) << c.bytes.substr(0, 60);
    }
    EXPECT_EQ(get(port, levelTarget(1, "after")).status, 200);
}

TEST(HttpServer, IdleAndSlowClientsAreCutOff) {
    Server s({"--idle-timeout", "1", "--request-timeout", "1"});
    Connection idle(s.process.port());
    EXPECT_EQ(idle.get(levelTarget(1, "i")).status, 200);
    EXPECT_TRUE(idle.closedWithin(3000ms)) << "a kept-alive connection with nothing asked stays open";
    Connection slow(s.process.port());
    // A byte every 100 ms: each comes in good time, the whole request (5 s) does not.
    const auto begun = std::chrono::steady_clock::now();
    bool closed = false;
    for (char ch : std::string("GET /dashboard HTTP/1.1\r\nHost: a\r\nUser-Agent: trickle\r\n")) {
        if (!slow.send(std::string(1, ch)) || slow.closedWithin(100ms)) {
            closed = true;
            break;
        }
    }
    EXPECT_TRUE(closed || slow.closedWithin(2000ms)) << "a request trickling in is never cut off";
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 3000ms)
        << "each byte put the request's time off again: a trickle outlasts the request time";
}

// TELEMETRY_SERVER_IDLE idle connections (500 unless set; the long run is 10,000, with the
// descriptor limit raised).
TEST(HttpServer, ManyIdleConnectionsDoNotStopOthers) {
    Server s;
    const char* env = std::getenv("TELEMETRY_SERVER_IDLE");
    const int count = env && std::atoi(env) > 0 ? std::atoi(env) : 500;
    std::vector<std::unique_ptr<Connection>> idle;
    for (int i = 0; i < count; ++i)
        idle.push_back(std::make_unique<Connection>(s.process.port()));
    for (auto& c : idle)
        ASSERT_TRUE(c->ok());
    EXPECT_EQ(get(s.process.port(), levelTarget(3, "busy")).status, 200);
}

TEST(HttpServer, TheAdvertisingIdIsKeptAsAKeyedHashUnlessToldToKeepIt) {
    auto idfaOf = [](const std::string& db) {
        sqlite3* h = nullptr;
        sqlite3_open_v2(db.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        std::vector<std::string> out;
        sqlite3_prepare_v2(h, "SELECT IFNULL(idfa, '(null)') FROM device ORDER BY rowid", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(h);
        return out;
    };
    const std::string idfa = "6D92078A-8246-4BA4-AE5B-76104861E7DC";
    {
        Server hashed({"--idfa-key", "k1"});
        EXPECT_EQ(get(hashed.process.port(), deviceTarget("d", idfa)).status, 200);
        EXPECT_EQ(get(hashed.process.port(), deviceTarget("d", idfa)).status, 200);
        EXPECT_EQ(
            get(hashed.process.port(), deviceTarget("d", "00000000-0000-0000-0000-000000000000")).status,
            200);
        const auto kept = idfaOf(hashed.dir.file("t.db"));
        ASSERT_EQ(kept.size(), 3u);
        EXPECT_NE(kept[0], idfa);
        EXPECT_EQ(kept[0].size(), 64u); // HMAC-SHA-256 in hex
        EXPECT_EQ(kept[0], kept[1]);    // the same device stays the same
        EXPECT_EQ(kept[2], "(null)");
    }
    {
        Server other({"--idfa-key", "k2"});
        EXPECT_EQ(get(other.process.port(), deviceTarget("d", idfa)).status, 200);
        Server plain({"--keep-idfa"});
        EXPECT_EQ(get(plain.process.port(), deviceTarget("d", idfa)).status, 200);
        EXPECT_EQ(idfaOf(plain.dir.file("t.db")), std::vector<std::string>{idfa});
    }
}

TEST(HttpServer, ALockedDatabaseAnswers503AndTheServerRecoversWhenItIsFree) {
    Server s({"--busy-timeout-ms", "200"});
    ASSERT_EQ(get(s.process.port(), levelTarget(1, "before")).status, 200);
    sqlite3* lock = nullptr;
    ASSERT_EQ(sqlite3_open(s.dir.file("t.db").c_str(), &lock), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(lock, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(get(s.process.port(), levelTarget(2, "locked")).status, 503);
    sqlite3_exec(lock, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(lock);
    EXPECT_EQ(get(s.process.port(), levelTarget(3, "after")).status, 200);
    EXPECT_EQ(rows(s.dir.file("t.db"), "level_retention"), 2); // the refused one is not there, the others are
    // And the counters agree: both kept devices reached level 1, one level 3, none was counted at 2.
    const std::string funnel = get(s.process.port(), "/api/levels").body;
    EXPECT_NE(funnel.find("\"level\":1,\"devices\":2"), std::string::npos) << funnel;
    EXPECT_NE(funnel.find("\"level\":3,\"devices\":1"), std::string::npos) << funnel;
    EXPECT_EQ(funnel.find("\"level\":2"), std::string::npos) << funnel;
}

TEST(HttpServer, AFullDiskAnswers503AndKeepsEveryAcknowledgedReport) {
    TempDir dir;
    // Past 1 MB nothing more can be written: the database and its log fill it.
    ServerProcess s({"--db", dir.file("t.db")}, 1024 * 1024);
    ASSERT_TRUE(s.running()) << s.output();
    Connection c(s.port());
    long long acknowledged = 0;
    int refused = 0;
    const std::string padding(100, 'x'); // long ids fill it sooner
    for (int i = 0; i < 20000 && refused < 20; ++i) {
        const Response r = c.get(eventTarget("gameOverAd", padding + std::to_string(i)));
        if (r.status == 200)
            ++acknowledged;
        else if (r.status == 503)
            ++refused;
        else
            FAIL() << "status " << r.status << " " << r.body;
    }
    EXPECT_EQ(refused, 20) << "the disk never filled";
    EXPECT_GT(acknowledged, 0);
    // Still answering the rest, and every acknowledged report is there.
    EXPECT_EQ(get(s.port(), "/api/stats").status, 200);
    EXPECT_EQ(get(s.port(), "/nothing").status, 404);
    s.kill();
    const long long kept = rows(dir.file("t.db"), "event_count").value_or(-1);
    EXPECT_GE(kept, acknowledged);
    // Started again with room: the counters hold every kept report once and no refused one.
    ServerProcess again({"--db", dir.file("t.db")});
    ASSERT_TRUE(again.running()) << again.output();
    const std::string events = get(again.port(), "/api/events").body;
    long long counted = 0;
    for (std::size_t at = events.find("\"count\":"); at != std::string::npos;
         at = events.find("\"count\":", at + 1))
        counted += std::atoll(events.c_str() + at + 8);
    EXPECT_EQ(counted, kept) << events.substr(0, 300);
}

TEST(HttpServer, TheBasePathIsWhereTheReportsAreTaken) {
    Server s({"--base-path", "/t/v1/"});
    EXPECT_EQ(get(s.process.port(), "/t/v1" + levelTarget(1, "b")).status, 200);
    EXPECT_EQ(get(s.process.port(), levelTarget(1, "b")).status, 404);
    EXPECT_EQ(get(s.process.port(), "/dashboard").status, 200);
}

// Requests broken at random over the wire: every one gets an answer or a closed connection, none
// crashes or hangs the server. TELEMETRY_SERVER_MALFORMED sets how many (2,000 unless set; the long
// run is 100,000).
TEST(HttpServer, RandomlyBrokenRequestsAlwaysGetADefinedAnswer) {
    Server s({"--request-timeout", "1"});
    const char* env = std::getenv("TELEMETRY_SERVER_MALFORMED");
    const int count = env && std::atoi(env) > 0 ? std::atoi(env) : 2000;
    const std::string valid =
        "GET " + adTarget(false, 1, "dev\xc3\xa9") + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    std::mt19937 random(19);
    std::map<int, int> statuses;
    Connection c(s.process.port());
    auto connection = std::make_unique<Connection>(s.process.port());
    for (int i = 0; i < count; ++i) {
        std::string bytes = valid;
        const int edits = 1 + int(random() % 4);
        for (int e = 0; e < edits; ++e) {
            const std::size_t at = random() % bytes.size();
            switch (random() % 4) {
            case 0:
                bytes[at] = char(random() % 256);
                break;
            case 1:
                bytes.erase(at, 1 + random() % 8);
                break;
            case 2:
                bytes.insert(at, std::string(1 + random() % 16, char(random() % 256)));
                break;
            default:
                bytes.insert(at, "%' OR 1=1; --&&==");
                break;
            }
            if (bytes.empty()) bytes = "\r\n";
        }
        if (bytes.find("\r\n\r\n") == std::string::npos) bytes += "\r\n\r\n";
        connection->send(bytes);
        const Response r = connection->read(std::chrono::milliseconds(3000));
        ++statuses[r.status];
        if (r.status == 0 || r.closed) connection = std::make_unique<Connection>(s.process.port());
        ASSERT_TRUE(connection->ok()) << "the server stopped taking connections after " << i << " requests";
    }
    for (const auto& [status, n] : statuses)
        EXPECT_TRUE(status == 0 || status == 200 || status == 302 || status == 400 || status == 404 ||
                    status == 405 || status == 414 || status == 431)
            << status << " x" << n;
    EXPECT_EQ(get(s.process.port(), levelTarget(1, "after")).status, 200);
}

TEST(HttpServer, BadSettingsStopItWithAMessage) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--listen", "nowhere"},
                                                 {"--threads", "0"},
                                                 {"--frobnicate"},
                                                 {"--db"},
                                                 {"--store", "mysql://x"},
                                                 {"--app-type", "4x"}}) {
        ServerProcess p(args);
        EXPECT_FALSE(p.running()) << args[0];
    }
}

} // namespace
