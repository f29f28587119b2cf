// The SQLite store on its own: the schema brought up to date, a batch all or nothing, the
// dashboard's numbers on a small fixture worked out by hand, and the writer's answers.

#include "batcher.hpp"
#include "dashboard.hpp"
#include "server_process.hpp"
#include "sqlite_store.hpp"

#include <atomic>
#include <condition_variable>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace {

using namespace ts;
using server_test::TempDir;

constexpr std::int64_t DAY_MS = 86400000;

Report at(Kind kind, std::int64_t day, const std::string& device, const std::string& version = "1.0") {
    Report r;
    r.kind = kind;
    r.receivedMs = day * DAY_MS + 3600000;
    r.deviceId = device;
    r.appType = 43;
    r.version = version;
    return r;
}
Report launch(std::int64_t day, const std::string& device, std::int64_t open, std::int64_t update,
              const std::string& version = "1.0") {
    Report r = at(Kind::GameTime, day, device, version);
    r.openTime = open;
    r.updateTime = update;
    return r;
}
Report ad(Kind kind, std::int64_t day, int type) {
    Report r = at(kind, day, "a");
    r.adType = type;
    return r;
}
Report level(std::int64_t day, const std::string& device, int n) {
    Report r = at(Kind::LevelRetention, day, device);
    r.level = n;
    return r;
}
Report event(std::int64_t day, const std::string& id) {
    Report r = at(Kind::EventCount, day, "a");
    r.eventId = id;
    return r;
}

int userVersion(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr);
    const int v = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return v;
}

class StoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        store = SqliteStore::open(dir.file("s.db"), 1000, error);
        ASSERT_TRUE(store) << error;
    }
    void write(const std::vector<Report>& batch) {
        std::string error;
        ASSERT_EQ(store->write(batch, error), WriteOutcome::Stored) << error;
    }
    Dashboard dashboard(Filter f = {}) {
        Dashboard d;
        std::string error;
        EXPECT_TRUE(store->dashboard(f, d, error)) << error;
        return d;
    }
    TempDir dir;
    std::unique_ptr<SqliteStore> store;
};

const std::int64_t D0 = *parseDay("2027-01-10"), D1 = D0 + 1;
const std::int64_t T = 1799539200; // an open time; only the differences matter

// Three devices over two days: A and B new on the first, C new and B back on the second.
std::vector<Report> fixture() {
    return {
        launch(D0, "A", T, T),
        launch(D0, "A", T, T + 120), // A's session: 2 minutes
        launch(D0, "B", T, T),
        launch(D1, "B", T + 90000, T + 90000),
        launch(D1, "B", T + 90000, T + 94000), // B's second: over an hour
        launch(D1, "C", T + 95000, T + 95000, "2.0"),
        ad(Kind::AdShow, D0, 1),
        ad(Kind::AdShow, D0, 1),
        ad(Kind::AdShow, D1, 1),
        ad(Kind::AdShow, D1, 2),
        ad(Kind::AdClick, D1, 1),
        level(D0, "A", 1),
        level(D0, "A", 2),
        level(D1, "A", 3),
        level(D0, "B", 1),
        level(D1, "C", 1),
        event(D0, "loadingAd"),
        event(D0, "loadingAd"),
        event(D0, "gameOverAd"),
        event(D1, "backgroundAd"),
    };
}

TEST_F(StoreTest, TheDashboardsNumbersAreThoseOfTheReports) {
    write(fixture());
    const Dashboard d = dashboard();
    ASSERT_EQ(d.devices.size(), 2u);
    EXPECT_EQ(d.devices[0].day, D0);
    EXPECT_EQ(d.devices[0].fresh, 2);
    EXPECT_EQ(d.devices[0].returning, 0);
    EXPECT_EQ(d.devices[1].fresh, 1);
    EXPECT_EQ(d.devices[1].returning, 1);
    ASSERT_EQ(d.launches.size(), 2u);
    EXPECT_EQ(d.launches[0].count, 2);
    EXPECT_EQ(d.launches[1].count, 2);
    // Sessions by length: two of 0 s, one of 2 min, one of 4000 s.
    std::map<std::string, std::int64_t> sessions;
    for (const auto& b : d.sessions)
        sessions[b.label] = b.count;
    EXPECT_EQ(sessions["under 1 min"], 2);
    EXPECT_EQ(sessions["1-5 min"], 1);
    EXPECT_EQ(sessions["1 h and more"], 1);
    EXPECT_EQ(sessions["5-15 min"], 0);
    ASSERT_EQ(d.ads.size(), 2u);
    EXPECT_EQ(d.ads[0].adType, 1);
    EXPECT_EQ(d.ads[0].shown, 3);
    EXPECT_EQ(d.ads[0].clicked, 1);
    EXPECT_EQ(d.ads[1].shown, 1);
    EXPECT_EQ(d.ads[1].clicked, 0);
    // Highest levels A 3, B 1, C 1: three devices reached 1, one reached 2 (no one's highest) and 3.
    ASSERT_EQ(d.levels.size(), 3u);
    EXPECT_EQ(d.levels[0].devices, 3);
    EXPECT_EQ(d.levels[1].level, 2);
    EXPECT_EQ(d.levels[1].devices, 1);
    EXPECT_EQ(d.levels[2].level, 3);
    EXPECT_EQ(d.levels[2].devices, 1);
    ASSERT_EQ(d.events.size(), 3u);
    EXPECT_EQ(d.events[0].eventId, "gameOverAd");
    EXPECT_EQ(d.events[1].eventId, "loadingAd");
    EXPECT_EQ(d.events[1].count, 2);
    EXPECT_EQ(d.events[2].day, D1);
    EXPECT_EQ(d.versions, (std::vector<std::string>{"1.0", "2.0"}));
    // The same numbers as JSON.
    const std::string json = dashboardJson(d, "ads");
    EXPECT_EQ(json, "[{\"ad_type\":1,\"name\":\"interstitial\",\"shown\":3,\"clicked\":1,\"ctr\":0.3333},"
                    "{\"ad_type\":2,\"name\":\"rewarded\",\"shown\":1,\"clicked\":0,\"ctr\":0.0000}]");
}

TEST_F(StoreTest, DateRangeAndVersionNarrowEveryChart) {
    write(fixture());
    Filter firstDay;
    firstDay.toDay = D0;
    const Dashboard a = dashboard(firstDay);
    ASSERT_EQ(a.launches.size(), 1u);
    EXPECT_EQ(a.launches[0].count, 2);
    ASSERT_EQ(a.ads.size(), 1u);
    EXPECT_EQ(a.ads[0].shown, 2);
    EXPECT_EQ(a.ads[0].clicked, 0);
    EXPECT_EQ(a.events.size(), 2u);

    Filter second;
    second.fromDay = D1;
    second.version = "2.0";
    const Dashboard b = dashboard(second);
    ASSERT_EQ(b.devices.size(), 1u);
    EXPECT_EQ(b.devices[0].fresh, 1);
    EXPECT_EQ(b.devices[0].returning, 0);
    ASSERT_EQ(b.launches.size(), 1u);
    EXPECT_EQ(b.launches[0].count, 1);
    EXPECT_TRUE(b.ads.empty());

    // The funnel of the second day: the devices that reached each level on it (A went from 2 to 3,
    // C came in at 1); the levels reported that day only.
    Filter day2;
    day2.fromDay = day2.toDay = D1;
    const Dashboard c = dashboard(day2);
    ASSERT_EQ(c.levels.size(), 2u);
    EXPECT_EQ(c.levels[0].level, 1);
    EXPECT_EQ(c.levels[0].devices, 1);
    EXPECT_EQ(c.levels[1].level, 3);
    EXPECT_EQ(c.levels[1].devices, 1);

    std::string reason;
    Filter parsed;
    EXPECT_TRUE(parseFilter("from=2027-01-10&to=2027-01-11&version=2.0", parsed, reason));
    EXPECT_EQ(parsed.fromDay, D0);
    EXPECT_EQ(parsed.toDay, D1);
    EXPECT_FALSE(parseFilter("from=2027-01-11&to=2027-01-10", parsed, reason));
    EXPECT_EQ(reason, "from is after to");
}

TEST_F(StoreTest, ValuesAreKeptAsSentEvenWhenTheyLookLikeSql) {
    Report r = event(D0, "'); DROP TABLE event_count; --");
    r.deviceId = "\" OR \"1\"=\"1";
    write({r});
    const Dashboard d = dashboard();
    ASSERT_EQ(d.events.size(), 1u);
    EXPECT_EQ(d.events[0].eventId, "'); DROP TABLE event_count; --");
    EXPECT_EQ(server_test::rows(dir.file("s.db"), "event_count"), 1);
}

TEST_F(StoreTest, RetentionDeletesOnlyOlderRows) {
    write(fixture());
    store->deleteBefore(D1 * DAY_MS);
    const Dashboard d = dashboard();
    ASSERT_EQ(d.launches.size(), 1u);
    EXPECT_EQ(d.launches[0].day, D1);
    EXPECT_EQ(server_test::rows(dir.file("s.db"), "event_count"), 1);
}

// A database from before the dashboard's counters were kept gets them built from its rows, the
// same as those kept report by report; a device seen later on an earlier day (a clock set back)
// is new on that day and back on the others.
TEST(StoreSchema, CountersAreBuiltFromTheRowsOfAnOlderDatabase) {
    TempDir dir;
    const std::string path = dir.file("counters.db");
    std::vector<Report> reports = fixture();
    reports.push_back(launch(D0 - 1, "B", T - 90000, T - 89000));
    const char* const views[] = {"summary", "devices", "levels"};
    std::vector<std::string> kept;
    std::string error;
    {
        auto store = SqliteStore::open(path, 1000, error);
        ASSERT_TRUE(store) << error;
        for (const Report& r : reports)
            ASSERT_EQ(store->write({r}, error), WriteOutcome::Stored) << error;
        for (const Filter& f :
             {Filter{}, Filter{D1, D1, std::nullopt}, Filter{std::nullopt, std::nullopt, "1.0"}}) {
            Dashboard d;
            ASSERT_TRUE(store->dashboard(f, d, error)) << error;
            for (const char* view : views)
                kept.push_back(dashboardJson(d, view));
        }
        Dashboard d;
        ASSERT_TRUE(store->dashboard({}, d, error)) << error;
        ASSERT_EQ(d.devices.size(), 3u);
        EXPECT_EQ(d.devices[0].day, D0 - 1);
        EXPECT_EQ(d.devices[0].fresh, 1);
        EXPECT_EQ(d.devices[1].fresh, 1);
        EXPECT_EQ(d.devices[1].returning, 1);
        EXPECT_EQ(d.devices[2].fresh, 1);
        EXPECT_EQ(d.devices[2].returning, 1);
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string drop = "PRAGMA user_version = 2;";
    for (const char* t : {"version", "launches", "device_day", "device_first", "devices", "session",
                          "sessions", "ads", "level_max", "level_steps", "level_seen", "events", "mark"})
        drop += std::string("DROP TABLE agg_") + t + ";";
    ASSERT_EQ(sqlite3_exec(db, drop.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);

    auto store = SqliteStore::open(path, 1000, error);
    ASSERT_TRUE(store) << error;
    EXPECT_EQ(userVersion(path), 4);
    std::size_t i = 0;
    for (const Filter& f :
         {Filter{}, Filter{D1, D1, std::nullopt}, Filter{std::nullopt, std::nullopt, "1.0"}}) {
        Dashboard d;
        ASSERT_TRUE(store->dashboard(f, d, error)) << error;
        for (const char* view : views)
            EXPECT_EQ(dashboardJson(d, view), kept[i++]) << view;
    }
}

// The counters held back by the writer cannot be written (the disk is full for a moment): they are
// counted again from the rows once they can, none lost and none twice.
TEST_F(StoreTest, CountersThatCouldNotBeWrittenAreCountedOnceWhenTheyCan) {
    write({event(D0, "loadingAd")});
    write({event(D0, "loadingAd"), event(D0, "gameOverAd")});
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("s.db").c_str(), &other), SQLITE_OK);
    const char* refuse =
        "CREATE TRIGGER refuse BEFORE INSERT ON agg_mark BEGIN SELECT RAISE(ABORT, 'full'); END";
    ASSERT_EQ(sqlite3_exec(other, refuse, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(other);
    store->settle(); // fails while the trigger refuses
    ASSERT_EQ(sqlite3_exec(other, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    write({event(D0, "gameOverAd")});
    const Dashboard d = dashboard();
    ASSERT_EQ(d.events.size(), 2u);
    EXPECT_EQ(d.events[0].eventId, "gameOverAd");
    EXPECT_EQ(d.events[0].count, 2);
    EXPECT_EQ(d.events[1].eventId, "loadingAd");
    EXPECT_EQ(d.events[1].count, 2);
}

// The counters are written every so often, the reports with every batch: a database left between
// the two (the files as a power cut leaves them) counts the reports after the counters' last
// write when it is opened again.
TEST(StoreSchema, ReportsStoredAfterTheCountersLastWriteAreCountedAtTheNextStart) {
    TempDir dir;
    const std::string path = dir.file("live.db"), left = dir.file("left.db");
    const std::vector<Report> reports = fixture();
    std::string error;
    auto store = SqliteStore::open(path, 1000, error);
    ASSERT_TRUE(store) << error;
    ASSERT_EQ(store->write({reports.front()}, error), WriteOutcome::Stored) << error;
    ASSERT_EQ(store->write({reports.begin() + 1, reports.end()}, error), WriteOutcome::Stored) << error;
    for (const char* suffix : {"", "-wal"}) {
        std::ifstream from(path + suffix, std::ios::binary);
        std::ofstream to(left + suffix, std::ios::binary);
        to << from.rdbuf();
    }
    auto reopened = SqliteStore::open(left, 1000, error);
    ASSERT_TRUE(reopened) << error;
    for (const Filter& f :
         {Filter{}, Filter{D1, D1, std::nullopt}, Filter{std::nullopt, std::nullopt, "1.0"}}) {
        Dashboard live, after;
        ASSERT_TRUE(store->dashboard(f, live, error)) << error;
        ASSERT_TRUE(reopened->dashboard(f, after, error)) << error;
        for (const char* view : {"summary", "devices", "sessions", "ads", "levels", "events"})
            EXPECT_EQ(dashboardJson(after, view), dashboardJson(live, view)) << view;
    }
    Dashboard d;
    ASSERT_TRUE(reopened->dashboard({}, d, error)) << error;
    ASSERT_EQ(d.launches.size(), 2u);
    EXPECT_EQ(d.launches[0].count + d.launches[1].count, 4); // A, B; B, C
}

TEST(StoreSchema, AnOlderDatabaseIsMigratedKeepingItsRowsAndANewerOneIsRefused) {
    TempDir dir;
    const std::string path = dir.file("old.db");
    {
        // A database as the first schema left it, with a report in it.
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(
            db,
            "CREATE TABLE device (report_id INTEGER NOT NULL, received_ms INTEGER NOT NULL,"
            " virtual_device_id TEXT NOT NULL, app_type INTEGER NOT NULL, system_type INTEGER NOT NULL,"
            " frame_width REAL NOT NULL, frame_height REAL NOT NULL, idfa TEXT);"
            "CREATE TABLE game_time (report_id INTEGER NOT NULL, received_ms INTEGER NOT NULL,"
            " virtual_device_id TEXT NOT NULL, app_type INTEGER NOT NULL, version TEXT NOT NULL,"
            " open_time INTEGER NOT NULL, update_time INTEGER NOT NULL);"
            "CREATE TABLE ad_show (report_id INTEGER NOT NULL, received_ms INTEGER NOT NULL,"
            " virtual_device_id TEXT NOT NULL, app_type INTEGER NOT NULL, version TEXT NOT NULL,"
            " ad_type INTEGER NOT NULL);"
            "CREATE TABLE ad_click AS SELECT * FROM ad_show;"
            "CREATE TABLE level_retention (report_id INTEGER NOT NULL, received_ms INTEGER NOT NULL,"
            " virtual_device_id TEXT NOT NULL, app_type INTEGER NOT NULL, version TEXT NOT NULL,"
            " level INTEGER NOT NULL);"
            "CREATE TABLE event_count (report_id INTEGER NOT NULL, received_ms INTEGER NOT NULL,"
            " virtual_device_id TEXT NOT NULL, app_type INTEGER NOT NULL, version TEXT NOT NULL,"
            " event_id TEXT NOT NULL);"
            "INSERT INTO game_time VALUES (1, 0, 'old', 43, '0.9', 5, 5);"
            "PRAGMA user_version = 1;",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    std::string error;
    {
        auto store = SqliteStore::open(path, 1000, error);
        ASSERT_TRUE(store) << error;
        EXPECT_TRUE(store->setMeta("k", "v")); // the table the second version added
    }
    EXPECT_EQ(userVersion(path), 4);
    EXPECT_EQ(server_test::rows(path, "game_time"), 1);

    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db, "PRAGMA user_version = 99", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    EXPECT_FALSE(SqliteStore::open(path, 1000, error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;

    // Not a database at all.
    const std::string junk = dir.file("junk.db");
    FILE* f = std::fopen(junk.c_str(), "wb");
    std::fputs("this is not a database, only some text long enough to be read as a header........", f);
    std::fclose(f);
    EXPECT_FALSE(SqliteStore::open(junk, 1000, error));
}

} // namespace

namespace {

// The real store, with the flush to the disk held or failing on the test's word.
class HeldFlush : public Store {
public:
    explicit HeldFlush(Store& inner) : inner_(inner) {}
    WriteOutcome write(const std::vector<Report>& batch, std::string& error) override {
        return inner_.write(batch, error);
    }
    bool sync(std::string& error) override {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return released_; });
        return inner_.sync(error) && !failing_;
    }
    void deleteBefore(std::int64_t cutoffMs) override { inner_.deleteBefore(cutoffMs); }
    bool dashboard(const Filter& f, Dashboard& out, std::string& error) override {
        return inner_.dashboard(f, out, error);
    }
    bool counts(std::int64_t (&perKind)[KIND_COUNT], std::string& error) override {
        return inner_.counts(perKind, error);
    }
    void release(bool failing) {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
            failing_ = failing;
        }
        wake_.notify_all();
    }

private:
    Store& inner_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false, failing_ = false;
};

} // namespace

// A report is answered only once its batch is on the disk; a flush that fails answers "not stored".
TEST_F(StoreTest, AnAnswerWaitsForItsBatchToReachTheDisk) {
    for (const bool failing : {false, true}) {
        HeldFlush held(*store);
        std::atomic<int> stored{0}, refused{0};
        {
            Batcher batcher(held, {});
            for (int i = 0; i < 3; ++i)
                ASSERT_TRUE(batcher.submit(level(D0, "A", i), [&](bool ok) { ++(ok ? stored : refused); }));
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            EXPECT_EQ(stored + refused, 0) << "answered before the flush";
            held.release(failing);
        }
        EXPECT_EQ(stored, failing ? 0 : 3);
        EXPECT_EQ(refused, failing ? 3 : 0);
    }
}
