#include "platform/base/http.hpp"

#include "platform/base/context.hpp"
#include "platform/base/log.hpp"

#include <algorithm>
#include <chrono>
#include <curl/curl.h>
#include <memory>

namespace pf {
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

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    std::size_t bytes = size * count;
    if (body->size() + bytes > MAX_BODY_BYTES) return 0; // aborts the transfer
    body->append(data, bytes);
    return bytes;
}

CURL* makeEasy(const std::string& url, long connectMs, long totalMs, std::string& body, char* errorBuffer) {
    CURL* easy = curl_easy_init();
    if (!easy) return nullptr;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, connectMs);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, totalMs);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    // Loopback never goes through a proxy from the environment.
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "blockgame");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    return easy;
}

} // namespace

HttpClient& HttpClient::instance() {
    static HttpClient* client = [] {
        Log::recent();                 // the log is made first, so it outlives the exit guard below
        auto* made = new HttpClient(); // never destroyed: its worker may be busy at exit
        // Requests on their way keep going (their answers go to callbacks that hold nothing).
        Context::instance().onReset(Context::Stage::base, [made] { made->clearSent(); });
        return made;
    }();
    static struct ExitGuard {
        ~ExitGuard() { client->stop(SHUTDOWN_GRACE_MS, true); }
    } guard;
    return *client;
}

HttpClient::HttpClient() {
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient() {
    stop(SHUTDOWN_GRACE_MS, false);
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

std::size_t HttpClient::shutDown(long graceMs) {
    return stop(graceMs, false);
}

std::size_t HttpClient::stop(long graceMs, bool mayLeaveWorker) {
    {
        std::lock_guard lock(mutex_);
        if (stop_ || !worker_.joinable()) return 0;
        stop_ = true;
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(0L, graceMs));
    }
    wake_.notify_all();
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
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
    if (done)
        worker_.join();
    else
        worker_.detach(); // stuck inside curl past the grace: the process exits without it
    if (!done || abandoned > 0)
        Log::printf("http: %zu request%s abandoned at shutdown (no answer within %ld ms)%s", abandoned,
                    abandoned == 1 ? "" : "s", graceMs, done ? "" : "; the worker was left running");
    return abandoned;
}

void HttpClient::get(const std::string& url, Callback done) {
    // One wake-up per batch, and only the one the worker needs: the condition variable when it
    // waits for work, curl's when it sleeps in the poll over its transfers.
    bool wakeWaiting = false;
    bool wakePolling = false;
    {
        std::lock_guard lock(mutex_);
        if (stop_) return;
        if (sent_.size() >= MAX_SENT_KEPT) sent_.erase(sent_.begin(), sent_.begin() + MAX_SENT_KEPT / 2);
        sent_.push_back(url);
        queue_.push_back({url, std::move(done)});
        if (!signalled_) {
            signalled_ = true;
            (polling_ ? wakePolling : wakeWaiting) = true;
        }
    }
    if (wakeWaiting) wake_.notify_one();
    if (wakePolling && multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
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
            t->easy =
                multi ? makeEasy(job.url, connectMs, totalMs, t->response.body, t->errorBuffer) : nullptr;
            if (t->easy && curl_multi_add_handle(multi, t->easy) == CURLM_OK) {
                curl_easy_setopt(t->easy, CURLOPT_PRIVATE, t.get());
                running.push_back(std::move(t));
                continue;
            }
            if (t->easy) curl_easy_cleanup(t->easy);
            t->response.error = "could not start the request";
            done.emplace_back(std::move(t->response), std::move(t->done));
        }

        if (!running.empty()) {
            int active = 0;
            curl_multi_perform(multi, &active);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(running.begin(), running.end(),
                                       [&](const auto& t) { return t->easy == msg->easy_handle; });
                if (it == running.end()) continue;
                Transfer& t = **it;
                const CURLcode result = msg->data.result;
                curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &t.response.status);
                t.response.ok = result == CURLE_OK && t.response.status >= 200 && t.response.status < 300;
                if (result != CURLE_OK)
                    t.response.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(result);
                curl_multi_remove_handle(multi, t.easy);
                curl_easy_cleanup(t.easy);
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
            curl_multi_poll(multi, nullptr, 0, static_cast<int>(waitMs), nullptr);
        }
    }
    for (auto& t : running) {
        curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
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
