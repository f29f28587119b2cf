#pragma once
// The dashboard's numbers kept up to date as reports are written, in the same transaction as the
// reports themselves, so a chart never disagrees with what was answered 200 and reading it costs
// the same over ten rows as over ten million: counters per day, version and type, and the few
// per-device facts the distinct counts need (the days a device was seen, its first day, its
// highest level, each session's length).
//
// Every figure is kept twice: for its version and for all versions (version id 0).

#include "sqlite_util.hpp"
#include "store.hpp"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace ts {

// The tables the counters live in (one migration step).
extern const char* const AGGREGATE_TABLES;

class Aggregates {
public:
    // Prepares its statements on `db`, whose schema has the aggregate tables.
    explicit Aggregates(sqlite3* db);
    bool ok() const { return prepared_; }

    // Adds `batch` to the counters held here (reading the device facts it needs); inside the
    // caller's transaction. False on a database error.
    bool add(const std::vector<Report>& batch);
    // Writes the counters held here into their tables; inside the caller's transaction. Batches
    // may be added many at a time before one write: their pages are written once, not per batch.
    bool flush();
    bool pending() const { return pendingRows_ > 0; }
    std::size_t pendingRows() const { return pendingRows_; }
    // After a rolled-back transaction: forget everything held here (the caller adds it again
    // from the rows).
    void discard();
    // Counters and device facts of days before `cutoffDay`.
    void deleteBefore(std::int64_t cutoffDay);

    // Adds every raw row after `after` (the rowid per kind; null: all of them) and writes them: a
    // database from before the counters were kept, or rows stored after the counters' last write.
    bool rebuild(const std::int64_t* after = nullptr);

    // The dashboard from the counters; `db` in a read transaction.
    static bool read(sqlite3* db, const Filter& filter, Dashboard& out, std::string& error);

private:
    std::int64_t versionId(const std::string& name, bool fromGameTime);
    bool seenDay(std::int64_t v, const std::string& device, std::int64_t day);
    void device(std::int64_t v, const std::string& device, std::int64_t day);
    void session(std::int64_t v, const Report& r, std::int64_t day);
    void level(std::int64_t v, const Report& r, std::int64_t day);

    sqlite3* db_;
    bool prepared_ = true, ok_ = true;
    struct Statements;
    std::shared_ptr<Statements> s_;
    // Committed version names: their ids and whether a session report carried them.
    std::unordered_map<std::string, std::pair<std::int64_t, bool>> versions_;

    // This batch's work, gathered before it is written: counter deltas by key.
    using DayKey = std::pair<std::int64_t, std::int64_t>; // version, day
    std::map<DayKey, std::int64_t> launches_;
    std::map<DayKey, std::array<std::int64_t, 2>> devices_; // fresh, returning
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::int64_t> sessions_;
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t>, std::array<std::int64_t, 2>> ads_;
    std::map<std::tuple<std::int64_t, std::int64_t, std::int64_t, std::int64_t>, std::int64_t> steps_;
    std::set<std::tuple<std::int64_t, std::int64_t, std::int64_t>> levelsSeen_;
    std::map<std::tuple<std::int64_t, std::int64_t, std::string>, std::int64_t> events_;
    // Per-device facts read once per batch and written back at its end.
    using DeviceKey = std::pair<std::int64_t, std::string>;
    std::map<std::tuple<std::int64_t, std::string, std::int64_t>, bool> daysSeen_; // true: a new day
    std::size_t pendingRows_ = 0;
    struct First {
        std::int64_t day = 0;
        bool known = false, changed = false;
    };
    std::map<DeviceKey, First> firsts_;
    struct Session {
        std::int64_t day = 0, length = 0;
        bool known = false, changed = false;
    };
    std::map<std::tuple<std::int64_t, std::string, std::int64_t>, Session> openSessions_;
    struct Highest {
        std::int64_t level = 0, day = 0;
        bool known = false, changed = false;
    };
    std::map<DeviceKey, Highest> highest_;
};

// The bucket a session of `seconds` falls in (sessionBuckets()).
std::size_t sessionBucket(std::int64_t seconds);

} // namespace ts
