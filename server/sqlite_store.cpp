#include "sqlite_store.hpp"

#include "aggregates.hpp"
#include "sqlite_util.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <unistd.h>

namespace ts {
namespace {

constexpr std::int64_t DAY_MS = 86400000;
// Of WAL before the writer finishes a checkpoint: it waits meanwhile, so the more the longer the
// answers' worst wait (16 MB: 11 ms at the 99th percentile under full load, 4 MB: 4 ms).
constexpr std::int64_t WAL_RESTART_BYTES = 4 << 20;
// The counters go to their tables this often (and before a dashboard is read, when the writer
// is idle, before old rows are deleted): written with every batch they were half of its pages.
constexpr auto COUNTERS_EVERY = std::chrono::milliseconds(100);
constexpr std::size_t COUNTERS_ROWS = 20000; // reports counted at most before they are written

// Each step brings the schema from version i to i + 1; never edit one that has shipped.
const char* const MIGRATIONS[] = {
    // 1: a table per report kind.
    "CREATE TABLE device (report_id INTEGER NOT NULL, received_ms INTEGER NOT NULL,"
    " virtual_device_id TEXT NOT NULL, app_type INTEGER NOT NULL, system_type INTEGER NOT NULL,"
    " frame_width REAL NOT NULL, frame_height REAL NOT NULL, idfa TEXT);"
    "CREATE TABLE game_time (report_id INTEGER NOT NULL, received_ms INTEGER NOT NULL,"
    " virtual_device_id TEXT NOT NULL, app_type INTEGER NOT NULL, version TEXT NOT NULL,"
    " open_time INTEGER NOT NULL, update_time INTEGER NOT NULL);"
    "CREATE TABLE ad_show (report_id INTEGER NOT NULL, received_ms INTEGER NOT NULL,"
    " virtual_device_id TEXT NOT NULL, app_type INTEGER NOT NULL, version TEXT NOT NULL,"
    " ad_type INTEGER NOT NULL);"
    "CREATE TABLE ad_click (report_id INTEGER NOT NULL, received_ms INTEGER NOT NULL,"
    " virtual_device_id TEXT NOT NULL, app_type INTEGER NOT NULL, version TEXT NOT NULL,"
    " ad_type INTEGER NOT NULL);"
    "CREATE TABLE level_retention (report_id INTEGER NOT NULL, received_ms INTEGER NOT NULL,"
    " virtual_device_id TEXT NOT NULL, app_type INTEGER NOT NULL, version TEXT NOT NULL,"
    " level INTEGER NOT NULL);"
    "CREATE TABLE event_count (report_id INTEGER NOT NULL, received_ms INTEGER NOT NULL,"
    " virtual_device_id TEXT NOT NULL, app_type INTEGER NOT NULL, version TEXT NOT NULL,"
    " event_id TEXT NOT NULL);",
    // 2: the server's own values, and the receive time indexed for the date filter and retention.
    "CREATE TABLE meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
    "CREATE INDEX device_received ON device (received_ms);"
    "CREATE INDEX game_time_received ON game_time (received_ms);"
    "CREATE INDEX game_time_session ON game_time (virtual_device_id, open_time);"
    "CREATE INDEX ad_show_received ON ad_show (received_ms);"
    "CREATE INDEX ad_click_received ON ad_click (received_ms);"
    "CREATE INDEX level_retention_device ON level_retention (virtual_device_id, level);"
    "CREATE INDEX event_count_received ON event_count (received_ms);",
    // 3: the dashboard's counters, kept as reports are written (built from the rows already there);
    // the dashboard no longer reads the rows, and each index on them costs every batch its pages.
    "DROP INDEX IF EXISTS game_time_session; DROP INDEX IF EXISTS level_retention_device;"
    "DROP INDEX IF EXISTS device_received; DROP INDEX IF EXISTS game_time_received;"
    "DROP INDEX IF EXISTS ad_show_received; DROP INDEX IF EXISTS ad_click_received;"
    "DROP INDEX IF EXISTS event_count_received;",
    // 4: the last row of each kind the counters' tables hold; rows after it are counted again at
    // start (the counters are written every so often, not with every batch).
    "CREATE TABLE agg_mark (kind INTEGER PRIMARY KEY, last_rowid INTEGER NOT NULL);"
    "INSERT INTO agg_mark SELECT 0, IFNULL(MAX(rowid), 0) FROM device;"
    "INSERT INTO agg_mark SELECT 1, IFNULL(MAX(rowid), 0) FROM game_time;"
    "INSERT INTO agg_mark SELECT 2, IFNULL(MAX(rowid), 0) FROM ad_show;"
    "INSERT INTO agg_mark SELECT 3, IFNULL(MAX(rowid), 0) FROM ad_click;"
    "INSERT INTO agg_mark SELECT 4, IFNULL(MAX(rowid), 0) FROM level_retention;"
    "INSERT INTO agg_mark SELECT 5, IFNULL(MAX(rowid), 0) FROM event_count;",
};
constexpr int AGGREGATES_SINCE = 3;
static_assert(sizeof MIGRATIONS / sizeof *MIGRATIONS == SqliteStore::SCHEMA_VERSION);

const char* const INSERTS[KIND_COUNT] = {
    "INSERT INTO device VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
    "INSERT INTO game_time VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
    "INSERT INTO ad_show VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
    "INSERT INTO ad_click VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
    "INSERT INTO level_retention VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
    "INSERT INTO event_count VALUES (?1, ?2, ?3, ?4, ?5, ?6)",
};

std::string message(sqlite3* db, const char* what) {
    return std::string(what) + ": " + sqlite3_errmsg(db);
}

bool migrate(sqlite3* db, std::string& error) {
    sql::Statement version(db, "PRAGMA user_version");
    if (!version || version.step() != SQLITE_ROW) {
        error = message(db, "reading the schema version");
        return false;
    }
    const std::int64_t have = version.integer(0);
    version = {};
    if (have > SqliteStore::SCHEMA_VERSION) {
        error = "the database has schema version " + std::to_string(have) + ", newer than this server's " +
                std::to_string(SqliteStore::SCHEMA_VERSION);
        return false;
    }
    for (std::int64_t v = have; v < SqliteStore::SCHEMA_VERSION; ++v) {
        const std::string step = std::string("BEGIN IMMEDIATE;") + MIGRATIONS[v] +
                                 "PRAGMA user_version = " + std::to_string(v + 1) + ";";
        bool done = sql::exec(db, step.c_str()) == SQLITE_OK;
        if (done && v + 1 == AGGREGATES_SINCE && (done = sql::exec(db, AGGREGATE_TABLES) == SQLITE_OK)) {
            Aggregates counters(db);
            done = counters.ok() && counters.rebuild();
        }
        if (!done || sql::exec(db, "COMMIT") != SQLITE_OK) {
            error = message(db, ("migrating to schema version " + std::to_string(v + 1)).c_str());
            sql::exec(db, "ROLLBACK");
            return false;
        }
    }
    return true;
}

} // namespace

struct SqliteStore::Statements {
    sql::Statement insert[KIND_COUNT], mark[KIND_COUNT];
    sql::Statement begin, commit, rollback, marks;
    std::unique_ptr<Aggregates> aggregates;
};

std::unique_ptr<SqliteStore> SqliteStore::open(const std::string& path, int busyTimeoutMs,
                                               std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // WAL: readers (the dashboard) never stop the writer. A commit writes its frames into the WAL
    // without waiting for the disk (NORMAL); sync() flushes the WAL before any of them is answered,
    // so what is answered survives a power loss as with FULL, while the next batch is already
    // being written.
    // Small pages for a new database (an existing one keeps its own): a batch touches a page or
    // two of each table, and each goes into the WAL and to the disk whole.
    sql::exec(db, "PRAGMA page_size = 1024");
    sql::Statement wal(db, "PRAGMA journal_mode = WAL");
    if (!wal || wal.step() != SQLITE_ROW || wal.text(0) != "wal") {
        error = "cannot use " + path + " in WAL mode: " + sqlite3_errmsg(db);
        wal = {};
        sqlite3_close(db);
        return nullptr;
    }
    wal = {};
    if (sql::exec(db, "PRAGMA synchronous = NORMAL") != SQLITE_OK ||
        sql::exec(db, "PRAGMA wal_autocheckpoint = 0") != SQLITE_OK || !migrate(db, error)) {
        if (error.empty()) error = message(db, "setting up the database");
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<SqliteStore> store(new SqliteStore(db, path, busyTimeoutMs));
    for (int k = 0; k < KIND_COUNT; ++k) {
        store->statements_->insert[k] = sql::Statement(db, INSERTS[k]);
        if (!store->statements_->insert[k]) {
            error = message(db, "preparing an insert");
            return nullptr;
        }
    }
    // The WAL stays the same file while the writer's connection is open (it is only ever
    // overwritten from its start), and flushing any descriptor of it flushes all its writes.
    store->walFile_ = ::open((path + "-wal").c_str(), O_RDONLY | O_CLOEXEC);
    if (store->walFile_ < 0) {
        error = "cannot open " + path + "-wal: " + std::strerror(errno);
        return nullptr;
    }
    {
        sql::Statement size(db, "PRAGMA page_size");
        if (size && size.step() == SQLITE_ROW)
            store->pageSize_ = std::max<std::int64_t>(512, size.integer(0));
    }
    Statements& s = *store->statements_;
    for (int k = 0; k < KIND_COUNT; ++k)
        s.mark[k] =
            sql::Statement(db, "INSERT OR REPLACE INTO agg_mark VALUES (" + std::to_string(k) +
                                   ", (SELECT IFNULL(MAX(rowid), 0) FROM " + kindName(Kind(k)) + "))");
    s.marks = sql::Statement(db, "SELECT kind, last_rowid FROM agg_mark");
    s.aggregates = std::make_unique<Aggregates>(db);
    if (!s.aggregates->ok() || !s.marks ||
        std::any_of(std::begin(s.mark), std::end(s.mark), [](const sql::Statement& m) { return !m; })) {
        error = message(db, "preparing the counters");
        return nullptr;
    }
    // Rows stored after the counters' last write (a kill, a power loss) are counted now.
    if (!store->catchUpLocked()) {
        error = message(db, "counting the reports stored after the counters were last written");
        return nullptr;
    }
    return store;
}

SqliteStore::SqliteStore(sqlite3* db, std::string path, int busyTimeoutMs)
    : db_(db), path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs), statements_(new Statements) {
    statements_->begin = sql::Statement(db_, "BEGIN IMMEDIATE");
    statements_->commit = sql::Statement(db_, "COMMIT");
    statements_->rollback = sql::Statement(db_, "ROLLBACK");
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int frames) {
            static_cast<SqliteStore*>(self)->walFrames_ = frames;
            return SQLITE_OK;
        },
        this);
    checkpointer_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "ts-checkpoint");
        checkpoints();
    });
}

void SqliteStore::checkpoints() {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    std::unique_lock lock(checkpointMutex_);
    while (!stopping_) {
        checkpointWake_.wait_for(lock, std::chrono::milliseconds(500));
        lock.unlock();
        // PASSIVE: copies what no reader needs, never waits for the writer nor stops it.
        sqlite3_wal_checkpoint_v2(db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
    sqlite3_close(db);
}

SqliteStore::~SqliteStore() {
    if (statements_ && statements_->aggregates) settle();
    {
        std::lock_guard lock(checkpointMutex_);
        stopping_ = true;
    }
    checkpointWake_.notify_one();
    if (checkpointer_.joinable()) checkpointer_.join();
    statements_.reset();
    if (walFile_ >= 0) ::close(walFile_);
    sqlite3_close(db_);
}

bool SqliteStore::sync(std::string& error) {
    if (::fdatasync(walFile_) != 0) {
        error = "flushing " + path_ + "-wal: " + std::strerror(errno);
        return false;
    }
    return true;
}

void SqliteStore::rollBackLocked() {
    Statements& s = *statements_;
    s.rollback.reset();
    if (!sqlite3_get_autocommit(db_)) s.rollback.step();
    s.rollback.reset();
    // What the counters held is gone with the transaction or not yet written: counted again from
    // the rows after the mark, in the next transaction.
    s.aggregates->discard();
    countersBehind_ = true;
}

bool SqliteStore::beginLocked() {
    statements_->begin.reset();
    return statements_->begin.step() == SQLITE_DONE;
}

bool SqliteStore::commitLocked() {
    statements_->commit.reset();
    return statements_->commit.step() == SQLITE_DONE;
}

bool SqliteStore::writeCountersLocked() {
    Statements& s = *statements_;
    if (!s.aggregates->flush()) return false;
    for (auto& mark : s.mark) {
        mark.reset();
        if (mark.step() != SQLITE_DONE) return false;
        mark.reset();
    }
    countersWritten_ = std::chrono::steady_clock::now();
    return true;
}

bool SqliteStore::catchUpLocked() {
    Statements& s = *statements_;
    std::int64_t after[KIND_COUNT] = {};
    bool ok = beginLocked();
    s.marks.reset();
    int rc = SQLITE_ROW;
    while (ok && (rc = s.marks.step()) == SQLITE_ROW) {
        const std::int64_t kind = s.marks.integer(0);
        if (kind >= 0 && kind < KIND_COUNT) after[kind] = s.marks.integer(1);
    }
    s.marks.reset();
    ok = ok && rc == SQLITE_DONE && s.aggregates->rebuild(after) && writeCountersLocked() && commitLocked();
    if (!ok) {
        rollBackLocked();
        return false;
    }
    countersBehind_ = false;
    return true;
}

bool SqliteStore::settle() {
    std::lock_guard lock(writerMutex_);
    if (countersBehind_) return catchUpLocked();
    if (!statements_->aggregates->pending()) return true;
    if (!beginLocked() || !writeCountersLocked() || !commitLocked()) {
        rollBackLocked();
        return false;
    }
    return true;
}

void SqliteStore::tick() {
    settle();
}

WriteOutcome SqliteStore::write(const std::vector<Report>& batch, std::string& error) {
    std::lock_guard lock(writerMutex_);
    Statements& s = *statements_;
    auto fail = [&](const char* what) {
        error = message(db_, what);
        rollBackLocked();
        return WriteOutcome::Unavailable;
    };
    if (countersBehind_ && !catchUpLocked()) return fail("counting the reports of a failed batch again");
    if (!beginLocked()) return fail("starting a batch");
    for (const Report& r : batch) {
        sql::Statement& ins = s.insert[int(r.kind)];
        ins.reset();
        ins.bind(1, std::int64_t(r.id));
        ins.bind(2, r.receivedMs);
        ins.bind(3, std::string_view(r.deviceId));
        ins.bind(4, r.appType);
        switch (r.kind) {
        case Kind::Device:
            ins.bind(5, r.systemType);
            ins.bind(6, r.frameWidth);
            ins.bind(7, r.frameHeight);
            if (r.idfa)
                ins.bind(8, std::string_view(*r.idfa));
            else
                ins.bindNull(8);
            break;
        case Kind::GameTime:
            ins.bind(5, std::string_view(r.version));
            ins.bind(6, r.openTime);
            ins.bind(7, r.updateTime);
            break;
        case Kind::AdShow:
        case Kind::AdClick:
            ins.bind(5, std::string_view(r.version));
            ins.bind(6, r.adType);
            break;
        case Kind::LevelRetention:
            ins.bind(5, std::string_view(r.version));
            ins.bind(6, r.level);
            break;
        case Kind::EventCount:
            ins.bind(5, std::string_view(r.version));
            ins.bind(6, std::string_view(r.eventId));
            break;
        }
        if (ins.step() != SQLITE_DONE) {
            ins.reset();
            return fail("storing a report");
        }
    }
    if (!s.aggregates->add(batch)) return fail("counting a batch");
    if ((s.aggregates->pendingRows() >= COUNTERS_ROWS ||
         std::chrono::steady_clock::now() - countersWritten_ >= COUNTERS_EVERY) &&
        !writeCountersLocked())
        return fail("counting a batch");
    if (!commitLocked()) return fail("committing a batch");
    // The checkpointer copies the WAL back while batches keep coming, so it never quite catches up
    // and the WAL would grow for ever. Between two batches the writer finishes the copy (the few
    // frames since the checkpointer's last pass); the next batch then starts the WAL afresh.
    if (std::int64_t(walFrames_) * pageSize_ > WAL_RESTART_BYTES)
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    return WriteOutcome::Stored;
}

void SqliteStore::deleteBefore(std::int64_t cutoffMs) {
    std::lock_guard lock(writerMutex_);
    if (countersBehind_ && !catchUpLocked()) return;
    if (!beginLocked()) return;
    // The counters held here first, so the old days' go with the rest.
    if (!writeCountersLocked()) return rollBackLocked();
    // Rows go in in the order they arrive, so the receive time grows with the rowid (but for the
    // few milliseconds between network threads): the oldest rows are a rowid range, found by halving,
    // and no index on the receive time costs every batch its pages. A row a few milliseconds out
    // of order goes in the next pass.
    for (int k = 0; k < KIND_COUNT; ++k) {
        const std::string table = kindName(Kind(k));
        sql::Statement bounds(db_, "SELECT MIN(rowid), MAX(rowid) FROM " + table);
        sql::Statement probe(db_, "SELECT received_ms FROM " + table +
                                      " WHERE rowid >= ?1 ORDER BY rowid LIMIT 1");
        sql::Statement del(db_, "DELETE FROM " + table + " WHERE rowid < ?1 AND received_ms < ?2");
        if (!bounds || !probe || !del || bounds.step() != SQLITE_ROW) continue;
        std::int64_t lo = bounds.integer(0), hi = bounds.integer(1) + 1; // the first row kept is in [lo, hi]
        while (lo < hi) {
            const std::int64_t mid = lo + (hi - lo) / 2;
            probe.reset();
            probe.bind(1, mid);
            if (probe.step() == SQLITE_ROW && probe.integer(0) < cutoffMs)
                lo = mid + 1;
            else
                hi = mid;
        }
        del.bind(1, lo);
        del.bind(2, cutoffMs);
        del.step();
    }
    // Whole days only: the counters of the day the cutoff falls in stay. The marks again: a table
    // emptied starts its rowids afresh.
    statements_->aggregates->deleteBefore(cutoffMs / DAY_MS);
    if (!writeCountersLocked() || !commitLocked()) rollBackLocked();
}

sqlite3* SqliteStore::reader(std::string& error) const {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        error = "cannot read " + path_ + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyTimeoutMs_);
    return db;
}

bool SqliteStore::dashboard(const Filter& filter, Dashboard& out, std::string& error) {
    // The counters of every batch committed so far into their tables, so the page agrees with
    // every report answered before it was asked for.
    settle();
    sqlite3* db = reader(error);
    if (!db) return false;
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    out = {};
    // One read transaction: every chart sees the same moment.
    sql::exec(db, "BEGIN");
    const bool ok = Aggregates::read(db, filter, out, error);
    sql::exec(db, "COMMIT");
    return ok;
}

bool SqliteStore::counts(std::int64_t (&perKind)[KIND_COUNT], std::string& error) {
    sqlite3* db = reader(error);
    if (!db) return false;
    bool ok = true;
    for (int k = 0; k < KIND_COUNT && ok; ++k) {
        sql::Statement s(db, std::string("SELECT COUNT(*) FROM ") + kindName(Kind(k)));
        ok = s && s.step() == SQLITE_ROW;
        if (ok) perKind[k] = s.integer(0);
    }
    if (!ok) error = message(db, "counting reports");
    sqlite3_close(db);
    return ok;
}

std::string SqliteStore::meta(const std::string& key) {
    sql::Statement s(db_, "SELECT value FROM meta WHERE key = ?1");
    if (!s) return "";
    s.bind(1, std::string_view(key));
    return s.step() == SQLITE_ROW ? s.text(0) : "";
}

bool SqliteStore::setMeta(const std::string& key, const std::string& value) {
    sql::Statement s(db_, "INSERT OR REPLACE INTO meta VALUES (?1, ?2)");
    if (!s) return false;
    s.bind(1, std::string_view(key));
    s.bind(2, std::string_view(value));
    return s.step() == SQLITE_DONE;
}

} // namespace ts
