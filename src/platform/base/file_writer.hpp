#pragma once
// Atomic whole-file writes (Files::writeAtomically) on one worker thread, so the fsyncs of a save
// never hold up a frame. Every queued write is performed, in the order queued: a later write never
// overtakes or replaces an earlier one, so a process killed between two leaves one of them whole.
// The worker starts on the first write. Results come back on the game thread from
// pollCompleted(), which the director calls once a frame.
//
// flush() waits for the queue to drain; the director's reset and the process exit do that with a
// bound, so a save made just before quitting is on disk when the process ends.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pf {

class FileWriter {
public:
    // Called on the game thread with whether the file was written.
    using Callback = std::function<void(bool ok)>;
    // How long the exit and the director's reset wait for writes still queued, in milliseconds.
    static constexpr long SHUTDOWN_WAIT_MS = 3000;

    // The process-wide writer: never destroyed; its queue is flushed (with the bound) at exit.
    static FileWriter& instance();

    FileWriter() = default;
    ~FileWriter(); // performs what is queued, then stops the worker
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;

    // Queues the write and returns at once; the content is copied.
    void write(const std::string& path, std::string content, Callback done = {});
    // Waits until every queued write is performed (at most `timeoutMs` when it is not negative),
    // then runs the callbacks of finished writes on the calling thread. False when the wait timed
    // out with writes still queued.
    bool flush(long timeoutMs = -1);
    // Runs the callbacks of finished writes on the calling (game) thread.
    void pollCompleted();
    // Writes queued or in progress.
    std::size_t pending();

private:
    struct Job {
        std::string path;
        std::string content;
        Callback done;
    };
    void run();
    bool waitIdle(long timeoutMs);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::size_t inProgress_ = 0;
    std::vector<std::pair<Callback, bool>> finished_;
    bool stop_ = false;
    std::thread worker_;

    friend struct FileWriterExitGuard;
};

} // namespace pf
