#pragma once
// HTTP GET on libcurl. get() returns at once; one worker thread runs the requests side by side
// with connect and total time-outs, so a dead or silent server never costs the game thread
// anything and never holds up the requests behind it.
// Completion callbacks run on the game thread, from pollCompleted(), which the director calls once
// a frame.
//
// libcurl (with its TLS and everything else it brings) is opened when the client starts, not when
// the program does. The process-wide client starts once the first frame is on screen (the
// director's second step); requests made before wait in its queue. When the library cannot be
// opened the client says so once in the log and every request fails at once: reports are dropped.
//
// Shutting down never waits long: requests still out get a short grace to finish (so the last
// report before quitting still goes), then they are abandoned with one log line and their
// callbacks never run.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pf {

struct CurlCalls;

struct HttpResponse {
    std::string url;
    long status = 0;   // HTTP status, 0 when no answer came
    bool ok = false;   // transfer completed and status 2xx
    std::string error; // curl's message when the transfer failed
    std::string body;
};

class HttpClient {
public:
    using Callback = std::function<void(const HttpResponse&)>;
    // The grace shutDown() gives requests still out, in milliseconds.
    static constexpr long SHUTDOWN_GRACE_MS = 1000;

    // The process-wide client: never destroyed, since a host callback may still report while the
    // process exits; shut down (with the grace) when the process exits.
    static HttpClient& instance();

    // libcurl's file, looked up as the dynamic loader looks up a program's libraries.
#ifdef __ANDROID__
    static constexpr const char* CURL_LIBRARY = "libcurl.so";
#else
    static constexpr const char* CURL_LIBRARY = "libcurl.so.4";
#endif
    enum class Start { now, later };

    // Starts at once unless `later`; `library` names libcurl's file.
    explicit HttpClient(Start when = Start::now, std::string library = CURL_LIBRARY);
    ~HttpClient(); // shutDown() with the grace, then waits for the worker
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Opens libcurl and starts the worker, on the calling (game) thread; later calls do nothing.
    void start();
    // Queues a GET for the worker and returns immediately. Dropped once the client is shut down.
    void get(const std::string& url, Callback done = {});
    // Takes no more requests, lets those still out (running or queued) finish for at most
    // `graceMs`, then abandons the rest, logging how many in one line. Returns that number. Only
    // the first call does anything. Finished callbacks still run from pollCompleted().
    std::size_t shutDown(long graceMs = SHUTDOWN_GRACE_MS);
    // Runs the callbacks of finished requests on the calling (game) thread.
    void pollCompleted();
    // Time-outs in milliseconds for later requests.
    void setTimeouts(long connectMs, long totalMs);
    // Blocks until every queued request has finished (tests and shutdown only); starts a client
    // that has not started.
    bool waitIdle(long timeoutMs);
    // The URLs handed to get(), in order (for the state dump and tests); the oldest are dropped
    // once a few hundred are kept.
    const std::vector<std::string>& sent() const {
        return sent_;
    }
    void clearSent() {
        sent_.clear();
    }

private:
    // Implementation detail of the worker; defined in http.cpp.
    struct Job {
        std::string url;
        Callback done;
    };
    void run();
    // shutDown(); with `mayLeaveWorker` a worker stuck past the grace is left behind rather than
    // waited for (only the never-destroyed instance can afford that).
    std::size_t stop(long graceMs, bool mayLeaveWorker);
    // Requests that can never be sent (no libcurl) finish at once with `unavailable_`; under mutex_.
    void failQueued();
    // The process-wide client's stop at exit.
    static void stopAtExit();
    // start(); with `guardExit` the process-wide client also registers its stop at exit.
    void startWorker(bool guardExit);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::vector<std::pair<HttpResponse, Callback>> finished_;
    std::vector<std::string> sent_;
    long connectMs_ = 3000;
    long totalMs_ = 10000;
    int busy_ = 0;
    bool stop_ = false;                              // shutting down: no new requests
    std::chrono::steady_clock::time_point deadline_; // when those still out are abandoned
    bool workerDone_ = false;
    bool signalled_ = false; // a wake-up is on its way to the worker for what is queued
    bool polling_ = false;   // the worker sleeps (or is about to) in curl's poll
    std::atomic<bool> anyFinished_{false};
    std::size_t abandoned_ = 0;
    std::condition_variable workerDoneSignal_;
    std::string library_;
    bool started_ = false;
    bool stopsAtExit_ = false;              // the process-wide client
    std::string unavailable_;               // why no request can be sent; empty while they can
    std::shared_ptr<const CurlCalls> curl_; // libcurl's functions, once opened
    void* multi_ = nullptr;                 // the worker's CURLM handle; woken by get() and by a shutdown
    std::thread worker_;
};

} // namespace pf
