#pragma once
// The embedded store: one SQLite file in WAL mode, a table per report kind with typed columns and
// the receive time, its schema versioned (PRAGMA user_version) and brought up to date at start.

#include "store.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

struct sqlite3;

namespace ts {

class SqliteStore : public Store {
public:
    // Opens (creating when absent) and migrates; nullptr with `error` set when it cannot.
    static std::unique_ptr<SqliteStore> open(const std::string& path, int busyTimeoutMs, std::string& error);
    ~SqliteStore() override;

    WriteOutcome write(const std::vector<Report>& batch, std::string& error) override;
    void deleteBefore(std::int64_t cutoffMs) override;
    bool dashboard(const Filter& filter, Dashboard& out, std::string& error) override;
    bool counts(std::int64_t (&perKind)[KIND_COUNT], std::string& error) override;
    bool sync(std::string& error) override;
    void tick() override;
    // Writes the counters held by the writer into their tables (the dashboard reads them there).
    bool settle();

    // A value kept in the store's own table (the advertising-id key); "" when unset.
    std::string meta(const std::string& key);
    bool setMeta(const std::string& key, const std::string& value);

    static constexpr int SCHEMA_VERSION = 4;

private:
    SqliteStore(sqlite3* db, std::string path, int busyTimeoutMs);
    sqlite3* reader(std::string& error) const;
    void checkpoints();
    // With writerMutex_ held.
    bool beginLocked();
    bool commitLocked();
    void rollBackLocked();
    bool writeCountersLocked();
    bool catchUpLocked();

    sqlite3* db_;
    std::string path_;
    int busyTimeoutMs_;
    struct Statements;
    std::unique_ptr<Statements> statements_;
    // The writer's connection: the writer thread's, and the dashboard's for a moment to write the
    // counters.
    std::mutex writerMutex_;
    bool countersBehind_ = false; // counters held here were lost with a failed transaction
    std::chrono::steady_clock::time_point countersWritten_;
    // The WAL is copied back into the database on a thread of its own, so no batch waits for it.
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWake_;
    bool stopping_ = false;
    std::thread checkpointer_;
    int walFrames_ = 0; // frames in the WAL after the last commit (the WAL hook's count)
    std::int64_t pageSize_ = 4096;
    int walFile_ = -1; // the write-ahead log, opened for flushing it to the disk (from any thread)
};

} // namespace ts
