#pragma once
// Where the reports are kept, and the numbers the dashboard shows, behind one interface: the
// embedded SQLite store and the ClickHouse one answer the same questions.

#include "report.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ts {

// What the writer thread is told about a batch.
enum class WriteOutcome {
    Stored,      // committed: every report in it may be answered 200 once sync() has returned true
    Unavailable, // disk full, database locked, store unreachable: 503, nothing of it kept
};

struct DayDevices {
    std::int64_t day = 0, fresh = 0, returning = 0;
};
struct DayCount {
    std::int64_t day = 0, count = 0;
};
struct Bucket {
    std::string label;
    std::int64_t count = 0;
};
struct AdRow {
    std::int64_t adType = 0, shown = 0, clicked = 0;
};
struct LevelRow {
    std::int64_t level = 0, devices = 0; // devices that reached at least this level
};
struct EventDay {
    std::int64_t day = 0;
    std::string eventId;
    std::int64_t count = 0;
};

struct Dashboard {
    std::vector<DayDevices> devices;
    std::vector<DayCount> launches;
    std::vector<Bucket> sessions;
    std::vector<AdRow> ads;
    std::vector<LevelRow> levels;
    std::vector<EventDay> events;
    std::vector<std::string> versions; // every version seen, for the filter
};

// Session lengths are put in these buckets (seconds, lower bound included).
struct SessionBucket {
    const char* label;
    std::int64_t fromSeconds;
};
const std::vector<SessionBucket>& sessionBuckets();

class Store {
public:
    virtual ~Store() = default;
    // Called from the writer thread only: all of `batch` in one transaction, or none of it.
    virtual WriteOutcome write(const std::vector<Report>& batch, std::string& error) = 0;
    // Makes every batch write() has stored so far durable (on the disk, not only in the system's
    // cache); from a thread of its own, at the same time as the next batch is written, so a slow
    // disk costs the answers latency but not the writer its pace. False: none of them is sure.
    virtual bool sync(std::string& /*error*/) { return true; }
    // Deletes reports received before `cutoffMs`; from the writer thread.
    virtual void deleteBefore(std::int64_t cutoffMs) = 0;
    // From any thread, at the same time as writes.
    virtual bool dashboard(const Filter& filter, Dashboard& out, std::string& error) = 0;
    // Rows kept per kind (tests and the health page).
    virtual bool counts(std::int64_t (&perKind)[KIND_COUNT], std::string& error) = 0;
    // From the writer thread when it has had nothing to write for a while.
    virtual void tick() {}
};

// A device's highest level went from `below` to `upTo` (from the lowest integer for its first).
struct LevelStep {
    std::int64_t below = 0, upTo = 0, devices = 0;
};
// The funnel over the date range from the steps taken in it: for every level reported, the devices
// that reached it (their highest went past it from below) in the range. Over all dates: the
// devices whose highest is that level or more.
std::vector<LevelRow> funnelFromSteps(const std::vector<LevelStep>& steps,
                                      const std::vector<std::int64_t>& levels);

} // namespace ts
