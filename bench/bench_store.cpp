// Key-value writes per second: the platform store's setInt (each one committed, WAL with
// synchronous=FULL) beside a bare SQLite insert-or-replace with the same settings, in the same
// folder, and the two taken in turns so the disk weighs on both alike.

#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "ratio_reporter.hpp"

#include <benchmark/benchmark.h>
#include <chrono>
#include <filesystem>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

struct Folder {
    std::string path;
    Folder() {
        char dir[] = "/tmp/bg-bench-store-XXXXXX";
        if (::mkdtemp(dir)) path = dir;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// What a hand-written store would do: one table, one prepared statement, autocommit.
class BareStore {
public:
    explicit BareStore(const std::string& path) {
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        sqlite3_exec(db_,
                     "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
                     "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL,"
                     " is_bool INTEGER NOT NULL);",
                     nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO kv(key, value, is_bool) VALUES(?1, ?2, 0)", -1, &put_,
                           nullptr);
    }
    ~BareStore() {
        sqlite3_finalize(put_);
        sqlite3_close_v2(db_);
    }
    bool ok() const { return put_ != nullptr; }
    void put(const char* key, int value) {
        sqlite3_bind_text(put_, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_int(put_, 2, value);
        sqlite3_step(put_);
        sqlite3_reset(put_);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
};

void BM_StoreSetInt(benchmark::State& state) {
    Folder folder;
    pf::KeyValueStore store(folder.path + "/store.sqlite");
    int i = 0;
    for (auto _ : state)
        store.setInt("coin", ++i); // a new value each time: an unchanged one is not written
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetInt)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_BareSqliteUpsert(benchmark::State& state) {
    Folder folder;
    BareStore store(folder.path + "/bare.sqlite");
    if (!store.ok()) return state.SkipWithError("no SQLite store");
    int i = 0;
    for (auto _ : state)
        store.put("coin", ++i);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareSqliteUpsert)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_StoreAndBareInTurns(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Folder folder;
    pf::KeyValueStore store(folder.path + "/store.sqlite");
    BareStore bare(folder.path + "/bare.sqlite");
    if (!bare.ok()) return state.SkipWithError("no SQLite store");
    double ours = 0, reference = 0;
    int i = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        store.setInt("coin", ++i);
        const auto t1 = Clock::now();
        bare.put("coin", i);
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        reference += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["store_s"] = benchmark::Counter(ours, benchmark::Counter::kAvgIterations);
    state.counters["bare_s"] = benchmark::Counter(reference, benchmark::Counter::kAvgIterations);
    state.counters["store_writes/s"] = benchmark::Counter(double(state.iterations()) / ours);
    state.counters["bare_writes/s"] = benchmark::Counter(double(state.iterations()) / reference);
}
BENCHMARK(BM_StoreAndBareInTurns)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    pf::Log::setEcho(false);
    return bench::runWithFigures(
        argc, argv,
        {{"key-value write (platform store)", "BM_StoreSetInt", "BM_BareSqliteUpsert",
          "none set (writes per second in the table above)"},
         {"key-value write (platform store)", "store_s", "bare_s", "none set", "BM_StoreAndBareInTurns"}});
}
