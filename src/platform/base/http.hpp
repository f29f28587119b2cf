#pragma once
// HTTP GET on libcurl. get() returns at once; one worker thread runs the requests side by side
// with connect and total time-outs, so a dead or silent server never costs the game thread
// anything and never holds up the requests behind it.
// Completion callbacks run on the game thread, from pollCompleted(), which the director calls once
// a frame.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pf {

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

    static HttpClient& instance();

    HttpClient();
    ~HttpClient(); // stops the worker; pending requests are dropped
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Queues a GET for the worker and returns immediately.
    void get(const std::string& url, Callback done = {});
    // Runs the callbacks of finished requests on the calling (game) thread.
    void pollCompleted();
    // Time-outs in milliseconds for later requests.
    void setTimeouts(long connectMs, long totalMs);
    // Blocks until every queued request has finished (tests and shutdown only).
    bool waitIdle(long timeoutMs);
    // The URLs handed to get(), in order (for the state dump and tests); the oldest are dropped
    // once a few hundred are kept.
    const std::vector<std::string>& sent() const { return sent_; }
    void clearSent() { sent_.clear(); }

private:
    // Implementation detail of the worker; defined in http.cpp.
    struct Job {
        std::string url;
        Callback done;
    };
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Job> queue_;
    std::vector<std::pair<HttpResponse, Callback>> finished_;
    std::vector<std::string> sent_;
    long connectMs_ = 3000;
    long totalMs_ = 10000;
    int busy_ = 0;
    bool stop_ = false;
    void* multi_ = nullptr; // the worker's CURLM handle; woken from the destructor to stop at once
    std::thread worker_;
};

} // namespace pf
