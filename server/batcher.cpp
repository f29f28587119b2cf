#include "batcher.hpp"

#include <cstdio>
#include <pthread.h>
#include <vector>

namespace ts {
namespace {
// Each flushes the WAL, then sends its batches' answers (some microseconds each on the socket).
constexpr int FLUSH_THREADS = 4;
} // namespace

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

Batcher::Batcher(Store& store, BatchSettings settings)
    : store_(store), settings_(settings), nextExpiry_(std::chrono::steady_clock::now()), thread_([this] {
          pthread_setname_np(pthread_self(), "ts-writer");
          run();
      }) {
    // Several flushes may be under way at once: a batch written while one waits for the disk, or
    // sends its answers, starts its own rather than queueing behind it.
    for (int i = 0; i < FLUSH_THREADS; ++i)
        syncers_.emplace_back([this] {
            pthread_setname_np(pthread_self(), "ts-flush");
            syncs();
        });
}

Batcher::~Batcher() {
    stop();
}

void Batcher::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
    {
        std::lock_guard lock(syncMutex_);
        writerDone_ = true;
    }
    syncWake_.notify_all();
    // Stopped once on a signal and again when it goes away.
    for (auto& syncer : syncers_)
        if (syncer.joinable()) syncer.join();
}

void Batcher::syncs() {
    std::vector<std::vector<Done>> batches;
    for (;;) {
        {
            std::unique_lock lock(syncMutex_);
            syncWake_.wait(lock, [&] { return writerDone_ || !unsynced_.empty(); });
            if (unsynced_.empty()) return;
            batches.swap(unsynced_);
        }
        synced_.notify_one(); // the writer may write the next batch while these are flushed
        std::string error;
        const bool durable = store_.sync(error);
        if (!durable) {
            failed_ += batches.size();
            std::fprintf(stderr, "telemetry-server: batch not flushed to the disk: %s\n", error.c_str());
        }
        for (auto& answers : batches)
            for (Done& done : answers)
                done(durable);
        batches.clear();
    }
}

bool Batcher::submit(Report report, Done done) {
    bool wake;
    {
        std::lock_guard lock(mutex_);
        if (stopping_ || queue_.size() >= settings_.maxPending) return false;
        queue_.push_back({std::move(report), std::move(done), std::chrono::steady_clock::now()});
        // The writer waits only for an empty queue to get one (or, with a window, a full batch):
        // one wake-up a batch, not one a report.
        wake = queue_.size() == 1 || queue_.size() == settings_.maxRows;
    }
    if (wake) wake_.notify_one();
    return true;
}

void Batcher::expire() {
    if (settings_.retentionDays <= 0) return;
    const auto now = std::chrono::steady_clock::now();
    if (now < nextExpiry_) return;
    nextExpiry_ = now + std::chrono::minutes(10);
    store_.deleteBefore(nowMs() - settings_.retentionDays * 86400000);
}

void Batcher::run() {
    std::vector<Report> rows;
    std::vector<Done> answers;
    for (;;) {
        {
            // One written batch at most waits for the flush; the next gathers here meanwhile.
            std::unique_lock lock(syncMutex_);
            synced_.wait(lock, [&] { return unsynced_.empty(); });
        }
        {
            std::unique_lock lock(mutex_);
            wake_.wait_for(lock, std::chrono::seconds(1), [&] { return stopping_ || !queue_.empty(); });
            if (queue_.empty()) {
                if (stopping_) return;
                lock.unlock();
                store_.tick();
                expire();
                continue;
            }
            // Company comes by itself while a batch is written; a window adds a wait for more (those
            // that came while the last batch was written have waited already), up to a full batch.
            if (settings_.window.count() > 0)
                wake_.wait_until(lock, queue_.front().arrived + settings_.window,
                                 [&] { return stopping_ || queue_.size() >= settings_.maxRows; });
            const std::size_t n = std::min(queue_.size(), settings_.maxRows);
            rows.clear();
            answers.clear();
            for (std::size_t i = 0; i < n; ++i) {
                rows.push_back(std::move(queue_.front().report));
                answers.push_back(std::move(queue_.front().done));
                queue_.pop_front();
            }
        }
        std::string error;
        const bool stored = store_.write(rows, error) == WriteOutcome::Stored;
        ++batches_;
        if (!stored) {
            ++failed_;
            if (error != lastError_)
                std::fprintf(stderr, "telemetry-server: batch not stored: %s\n", error.c_str());
            lastError_ = error;
        } else {
            lastError_.clear();
        }
        if (stored) {
            {
                std::lock_guard lock(syncMutex_);
                unsynced_.push_back(std::move(answers));
            }
            syncWake_.notify_one();
            answers = {};
        } else {
            for (Done& done : answers)
                done(false);
        }
        expire();
    }
}

} // namespace ts
