#include "platform/base/http.hpp"

// The browser has no threads and no libcurl: http_fetch.cpp serves it.
#ifndef __EMSCRIPTEN__

#include "platform/base/context.hpp"
#include "platform/base/log.hpp"
#include "platform/base/shared_library.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <curl/curl.h>
#include <memory>

namespace pf {

// The libcurl functions the client calls, looked up when it starts. The names go without their
// prefix: curl_easy_setopt and curl_easy_getinfo are macros as well as functions.
#define PF_CURL_CALLS(X)                                                                                     \
    X(global_init)                                                                                           \
    X(global_cleanup)                                                                                        \
    X(easy_init)                                                                                             \
    X(easy_setopt)                                                                                           \
    X(easy_getinfo)                                                                                          \
    X(easy_cleanup)                                                                                          \
    X(easy_strerror)                                                                                         \
    X(multi_init)                                                                                            \
    X(multi_cleanup)                                                                                         \
    X(multi_add_handle)                                                                                      \
    X(multi_remove_handle)                                                                                   \
    X(multi_perform)                                                                                         \
    X(multi_info_read)                                                                                       \
    X(multi_poll)                                                                                            \
    X(multi_wakeup)

struct CurlCalls {
// NOLINTNEXTLINE(bugprone-macro-parentheses): a member's name, not an expression
#define PF_CURL_FIELD(name) decltype(&curl_##name) name = nullptr;
    PF_CURL_CALLS(PF_CURL_FIELD)
#undef PF_CURL_FIELD
};

namespace {

// Bodies are only ever small answers; a runaway one is cut off rather than filling memory.
constexpr std::size_t MAX_BODY_BYTES = 4 * 1024 * 1024;
// How long the worker sleeps in one poll when the transfer is quiet; a wake-up cuts it short.
constexpr int POLL_MS = 1000;
// Transfers running side by side; more wait in the queue.
constexpr std::size_t MAX_TRANSFERS = 16;
// How many sent addresses are kept for the state dump and tests.
constexpr std::size_t MAX_SENT_KEPT = 512;
// How long past the grace an exiting process waits for a worker that has not stopped.
constexpr long WORKER_SLACK_MS = 250;

std::shared_ptr<const CurlCalls> openCurl(const std::string& file, std::string& error) {
    return openCalls<CurlCalls>(file, error, [](SharedLibrary& library, CurlCalls& calls) {
// NOLINTNEXTLINE(bugprone-macro-parentheses): a member's name, not an expression
#define PF_CURL_BIND(name) &&library.bind(calls.name, "curl_" #name)
        return true PF_CURL_CALLS(PF_CURL_BIND);
#undef PF_CURL_BIND
    });
}

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    std::size_t bytes = size * count;
    if (body->size() + bytes > MAX_BODY_BYTES) return 0; // aborts the transfer
    body->append(data, bytes);
    return bytes;
}

CURL* makeEasy(const CurlCalls& curl, const std::string& url, long connectMs, long totalMs, std::string& body,
               char* errorBuffer) {
    CURL* easy = curl.easy_init();
    if (!easy) return nullptr;
    curl.easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalMs);
    curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Loopback never goes through a proxy from the environment.
    curl.easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl.easy_setopt(easy, CURLOPT_USERAGENT, "blockgame");
    curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl.easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl.easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    return easy;
}

} // namespace

HttpClient& HttpClient::instance() {
    static HttpClient* client = [] {
        Log::recent(); // the log is made first, so it outlives the exit handlers below
        // Never destroyed: its worker may be busy at exit. It starts after the first frame.
        auto* made = new HttpClient(Start::later);
        made->stopsAtExit_ = true;
        // Requests on their way keep going (their answers go to callbacks that hold nothing).
        Context::instance().onReset(Context::Stage::base, [made] { made->clearSent(); });
        // A client that never starts still says at exit what it dropped.
        std::atexit(stopAtExit);
        return made;
    }();
    return *client;
}

void HttpClient::stopAtExit() {
    instance().stop(SHUTDOWN_GRACE_MS, true);
}

HttpClient::HttpClient(Start when, std::string library) : library_(std::move(library)) {
    if (when == Start::now) start();
}

void HttpClient::start() {
    startWorker(true);
}

void HttpClient::startWorker(bool guardExit) {
    {
        std::lock_guard lock(mutex_);
        if (started_ || stop_) return;
        started_ = true;
    }
    std::string error;
    std::shared_ptr<const CurlCalls> curl = openCurl(library_, error);
    CURLM* multi = nullptr;
    if (curl && curl->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = "libcurl did not initialise";
        curl = nullptr;
    }
    if (curl && !(multi = curl->multi_init())) {
        error = "libcurl made no transfer handle";
        curl->global_cleanup();
        curl = nullptr;
    }
    if (!curl) {
        Log::error("http: cannot use " + library_ + " (" + error + "); no report is sent");
        std::lock_guard lock(mutex_);
        unavailable_ = "no HTTP library: " + error;
        failQueued();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        curl_ = std::move(curl);
        multi_ = multi;
        worker_ = std::thread([this] { run(); });
    }
    // Stopped at exit before libcurl's TLS library tears its state down in its own exit handler
    // (registered by the global init above, so it runs after this one): a worker still running
    // then would leave its per-thread state behind.
    if (guardExit && stopsAtExit_) std::atexit(stopAtExit);
}

void HttpClient::failQueued() {
    for (Job& job : queue_) {
        HttpResponse response;
        response.url = job.url;
        response.error = unavailable_;
        finished_.emplace_back(std::move(response), std::move(job.done));
    }
    queue_.clear();
    if (!finished_.empty()) anyFinished_.store(true, std::memory_order_release);
}

HttpClient::~HttpClient() {
    stop(SHUTDOWN_GRACE_MS, false);
}

std::size_t HttpClient::shutDown(long graceMs) {
    return stop(graceMs, false);
}

std::size_t HttpClient::stop(long graceMs, bool mayLeaveWorker) {
    // Reports made before the client started (a run quit on its first frame) get the grace too.
    bool pending = false;
    {
        std::lock_guard lock(mutex_);
        pending = !started_ && !stop_ && !queue_.empty();
    }
    if (pending) startWorker(false); // stopping right here: no exit handler of its own
    bool running = false;
    {
        std::lock_guard lock(mutex_);
        if (stop_) return 0;
        stop_ = true;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0L, graceMs));
        running = worker_.joinable(); // not without libcurl, whose failures have gone already
    }
    if (!running) return 0;
    wake_.notify_all();
    curl_->multi_wakeup(multi_);
    std::size_t abandoned = 0;
    bool done = true;
    {
        std::unique_lock lock(mutex_);
        if (mayLeaveWorker)
            done = workerDoneSignal_.wait_until(lock, deadline_ + std::chrono::milliseconds(WORKER_SLACK_MS),
                                                [this] { return workerDone_; });
        else
            workerDoneSignal_.wait(lock, [this] { return workerDone_; });
        abandoned = abandoned_;
    }
    if (done) {
        worker_.join();
        // Nothing uses libcurl any more: this client's share of its global state goes.
        curl_->multi_cleanup(static_cast<CURLM*>(multi_));
        multi_ = nullptr;
        curl_->global_cleanup();
    } else {
        worker_.detach(); // stuck inside curl past the grace: the process exits without it
    }
    if (!done || abandoned > 0)
        Log::printf("http: %zu request%s abandoned at shutdown (no answer within %ld ms)%s", abandoned,
                    abandoned == 1 ? "" : "s", graceMs, done ? "" : "; the worker was left running");
    return abandoned;
}

void HttpClient::get(const std::string& url, Callback done) {
    // One wake-up per batch, and only the one the worker needs: the condition variable when it
    // waits for work, curl's when it sleeps in the poll over its transfers. Before the client has
    // started the request only waits in the queue.
    bool wakeWaiting = false;
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        if (sent_.size() >= MAX_SENT_KEPT) sent_.erase(sent_.begin(), sent_.begin() + MAX_SENT_KEPT / 2);
        sent_.push_back(url);
        queue_.push_back({url, std::move(done)});
        if (!unavailable_.empty()) {
            failQueued();
            return;
        }
        if (!signalled_) {
            signalled_ = true;
            if (!polling_)
                wakeWaiting = true;
            else // under the lock, so a shutdown cannot free the handle in between
                curl_->multi_wakeup(static_cast<CURLM*>(multi_));
        }
    }
    if (wakeWaiting) wake_.notify_one();
}

void HttpClient::pollCompleted() {
    // Once a frame: nothing finished costs no lock the worker might be holding.
    if (!anyFinished_.load(std::memory_order_acquire)) return;
    std::vector<std::pair<HttpResponse, Callback>> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(finished_);
        anyFinished_.store(false, std::memory_order_relaxed);
    }
    // Unlocked: a callback may queue the next request.
    for (auto& [response, done] : ready)
        if (done) done(response);
}

void HttpClient::setTimeouts(long connectMs, long totalMs) {
    std::lock_guard lock(mutex_);
    connectMs_ = connectMs;
    totalMs_ = totalMs;
}

bool HttpClient::waitIdle(long timeoutMs) {
    start();
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                          [this] { return stop_ || (queue_.empty() && busy_ == 0); });
}

namespace {

// One transfer on the worker: its handle, the caller's job and where curl writes.
struct Transfer {
    CURL* easy = nullptr;
    HttpResponse response;
    HttpClient::Callback done;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

} // namespace

void HttpClient::run() {
    using Clock = std::chrono::steady_clock;
    const CurlCalls& curl = *curl_;
    auto* multi = static_cast<CURLM*>(multi_);
    std::vector<std::unique_ptr<Transfer>> running;
    for (;;) {
        // Start everything queued (up to the cap), so a silent server delays no other report.
        std::vector<Job> fresh;
        long connectMs = 0;
        long totalMs = 0;
        bool stopping = false;
        Clock::time_point deadline;
        {
            std::unique_lock lock(mutex_);
            polling_ = false;
            if (running.empty()) wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            signalled_ = false; // every request queued so far is seen from here
            stopping = stop_;
            deadline = deadline_;
            // Shutting down: go on until everything is out of the way or the grace is over.
            if (stopping && ((running.empty() && queue_.empty()) || Clock::now() >= deadline)) break;
            while (!queue_.empty() && running.size() + fresh.size() < MAX_TRANSFERS) {
                fresh.push_back(std::move(queue_.front()));
                queue_.pop_front();
            }
            busy_ = static_cast<int>(running.size() + fresh.size());
            connectMs = connectMs_;
            totalMs = totalMs_;
        }
        std::vector<std::pair<HttpResponse, Callback>> done;
        for (Job& job : fresh) {
            auto t = std::make_unique<Transfer>();
            t->response.url = job.url;
            t->done = std::move(job.done);
            t->easy = makeEasy(curl, job.url, connectMs, totalMs, t->response.body, t->errorBuffer);
            if (t->easy && curl.multi_add_handle(multi, t->easy) == CURLM_OK) {
                curl.easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
                running.push_back(std::move(t));
                continue;
            }
            if (t->easy) curl.easy_cleanup(t->easy);
            t->response.error = "could not start the request";
            done.emplace_back(std::move(t->response), std::move(t->done));
        }

        if (!running.empty()) {
            int active = 0;
            curl.multi_perform(multi, &active);
            int queued = 0;
            while (CURLMsg* msg = curl.multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(running.begin(), running.end(),
                                       [&](const auto& t) { return t->easy == msg->easy_handle; });
                if (it == running.end()) continue;
                Transfer& t = **it;
                const CURLcode result = msg->data.result;
                curl.easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.response.status);
                t.response.ok = result == CURLE_OK && t.response.status >= 200 && t.response.status < 300;
                if (result != CURLE_OK)
                    t.response.error = t.errorBuffer[0] ? t.errorBuffer : curl.easy_strerror(result);
                curl.multi_remove_handle(multi, t.easy);
                curl.easy_cleanup(t.easy);
                done.emplace_back(std::move(t.response), std::move(t.done));
                running.erase(it);
            }
        }
        bool poll = false;
        {
            std::lock_guard lock(mutex_);
            busy_ = static_cast<int>(running.size());
            for (auto& d : done)
                finished_.push_back(std::move(d));
            if (!finished_.empty()) anyFinished_.store(true, std::memory_order_release);
            // Requests queued meanwhile are started first, unless no transfer slot is free.
            poll = !running.empty() && (queue_.empty() || running.size() >= MAX_TRANSFERS);
            polling_ = poll; // from here get() wakes the poll below
        }
        idle_.notify_all();
        // Sleep until a socket needs us, a new request arrives (get() wakes the multi), the grace
        // ends or time passes.
        if (poll) {
            long waitMs = POLL_MS;
            if (stopping)
                waitMs = std::clamp<long>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count() +
                        1,
                    0, POLL_MS);
            curl.multi_poll(multi, nullptr, 0, static_cast<int>(waitMs), nullptr);
        }
    }
    for (auto& t : running) {
        curl.multi_remove_handle(multi, t->easy);
        curl.easy_cleanup(t->easy);
    }
    std::deque<Job> dropped;
    {
        std::lock_guard lock(mutex_);
        abandoned_ = running.size() + queue_.size();
        dropped.swap(queue_);
        busy_ = 0;
        workerDone_ = true;
    }
    running.clear();
    dropped.clear();
    workerDoneSignal_.notify_all();
    idle_.notify_all();
}

} // namespace pf

#endif // __EMSCRIPTEN__
