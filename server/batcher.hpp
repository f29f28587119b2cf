#pragma once
// The one writer: reports wait here, are written in batches (group commit: what came while the
// last batch was being written, a thousand rows at most) in one transaction each, and each
// report's answer is released only once its batch is committed and on the disk, so a 200 always
// means "kept". Writing and flushing to the disk overlap: while one batch is flushed (threads of
// their own, which then send its answers) the next is written, so the busier the server the
// larger the batches and a slow disk lengthens the answers' wait without lowering how many are
// taken.

#include "store.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ts {

struct BatchSettings {
    std::chrono::microseconds window{0}; // how long a report may wait for company (0: none)
    std::size_t maxRows = 1000;
    std::size_t maxPending = 100000; // past this, new reports are refused (503) at once
    std::int64_t retentionDays = 0;  // 0: keep everything
};

class Batcher {
public:
    // `stored` is told true once the report is committed, false when its batch could not be.
    using Done = std::function<void(bool stored)>;

    Batcher(Store& store, BatchSettings settings);
    ~Batcher(); // writes what is queued, then stops
    Batcher(const Batcher&) = delete;
    Batcher& operator=(const Batcher&) = delete;

    // False when the queue is full: answer 503 without waiting.
    bool submit(Report report, Done done);
    void stop();

    std::uint64_t batches() const { return batches_; }
    std::uint64_t failedBatches() const { return failed_; }
    const std::string& lastError() const { return lastError_; }

private:
    void run();
    void syncs();
    void expire();

    Store& store_;
    BatchSettings settings_;
    std::mutex mutex_;
    std::condition_variable wake_;
    struct Waiting {
        Report report;
        Done done;
        std::chrono::steady_clock::time_point arrived;
    };
    std::deque<Waiting> queue_;
    bool stopping_ = false;
    std::atomic<std::uint64_t> batches_{0}, failed_{0};
    std::string lastError_; // the writer's; read only for logging
    std::chrono::steady_clock::time_point nextExpiry_;
    // Batches written, their answers waiting for the flush; the writer waits while one is here.
    std::mutex syncMutex_;
    std::condition_variable syncWake_, synced_;
    std::vector<std::vector<Done>> unsynced_;
    bool writerDone_ = false;
    std::vector<std::thread> syncers_;
    std::thread thread_;
};

std::int64_t nowMs();

} // namespace ts
