#include "platform/base/file_writer.hpp"

#include "platform/base/context.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"

#include <chrono>

namespace pf {

struct FileWriterExitGuard {
    FileWriter* writer;
    ~FileWriterExitGuard() {
        if (!writer->waitIdle(FileWriter::SHUTDOWN_WAIT_MS))
            Log::printf("file writer: %zu write(s) still queued at exit after %ld ms", writer->pending(),
                        FileWriter::SHUTDOWN_WAIT_MS);
    }
};

FileWriter& FileWriter::instance() {
    static FileWriter* writer = [] {
        Log::recent();                 // the log is made first, so it outlives the exit guard below
        auto* made = new FileWriter(); // never destroyed: the guard lets the last writes land at exit
        // A reset lets what is queued land, so a new start reads what the last one saved.
        Context::instance().onReset(Context::Stage::base, [made] {
            if (!made->flush(SHUTDOWN_WAIT_MS))
                Log::printf("file writer: writes still queued after %ld ms at reset", SHUTDOWN_WAIT_MS);
        });
        return made;
    }();
    static FileWriterExitGuard guard{writer};
    return *writer;
}

FileWriter::~FileWriter() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void FileWriter::write(const std::string& path, std::string content, Callback done) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back({path, std::move(content), std::move(done)});
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void FileWriter::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
        // Stopping still performs what is queued: a save asked for is never dropped.
        if (queue_.empty()) return;
        Job job = std::move(queue_.front());
        queue_.pop_front();
        ++inProgress_;
        lock.unlock();
        const bool ok = Files::writeAtomically(job.path, job.content);
        lock.lock();
        --inProgress_;
        if (job.done) finished_.emplace_back(std::move(job.done), ok);
        if (queue_.empty()) idle_.notify_all();
    }
}

bool FileWriter::waitIdle(long timeoutMs) {
    std::unique_lock lock(mutex_);
    const auto idle = [this] { return queue_.empty() && inProgress_ == 0; };
    if (timeoutMs < 0) {
        idle_.wait(lock, idle);
        return true;
    }
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs), idle);
}

bool FileWriter::flush(long timeoutMs) {
    const bool done = waitIdle(timeoutMs);
    pollCompleted();
    return done;
}

void FileWriter::pollCompleted() {
    std::vector<std::pair<Callback, bool>> finished;
    {
        std::lock_guard lock(mutex_);
        if (finished_.empty()) return;
        finished.swap(finished_);
    }
    for (auto& [done, ok] : finished)
        done(ok);
}

std::size_t FileWriter::pending() {
    std::lock_guard lock(mutex_);
    return queue_.size() + inProgress_;
}

} // namespace pf
