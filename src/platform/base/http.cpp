#include "platform/base/http.hpp"

#include <chrono>
#include <curl/curl.h>

namespace pf {
namespace {

// Bodies are only ever small answers; a runaway one is cut off rather than filling memory.
constexpr std::size_t MAX_BODY_BYTES = 4 * 1024 * 1024;
// How long the worker sleeps in one poll when the transfer is quiet; a wake-up cuts it short.
constexpr int POLL_MS = 1000;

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
    static HttpClient client;
    return client;
}

HttpClient::HttpClient() {
    static std::once_flag globalInit;
    std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { run(); });
}

HttpClient::~HttpClient() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
    worker_.join();
    if (multi_) curl_multi_cleanup(static_cast<CURLM*>(multi_));
}

void HttpClient::get(const std::string& url, Callback done) {
    {
        std::lock_guard lock(mutex_);
        sent_.push_back(url);
        queue_.push_back({url, std::move(done)});
    }
    wake_.notify_one();
}

void HttpClient::pollCompleted() {
    std::vector<std::pair<HttpResponse, Callback>> ready;
    {
        std::lock_guard lock(mutex_);
        ready.swap(finished_);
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

void HttpClient::run() {
    auto* multi = static_cast<CURLM*>(multi_);
    for (;;) {
        Job job;
        long connectMs = 0;
        long totalMs = 0;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || !queue_.empty(); });
            if (stop_) break;
            job = std::move(queue_.front());
            queue_.pop_front();
            busy_ = 1;
            connectMs = connectMs_;
            totalMs = totalMs_;
        }

        HttpResponse response;
        response.url = job.url;
        char errorBuffer[CURL_ERROR_SIZE] = {};
        CURL* easy = multi ? makeEasy(job.url, connectMs, totalMs, response.body, errorBuffer) : nullptr;
        CURLcode result = CURLE_FAILED_INIT;
        bool stopped = false;
        if (easy && curl_multi_add_handle(multi, easy) == CURLM_OK) {
            int running = 1;
            while (running > 0) {
                if (curl_multi_perform(multi, &running) != CURLM_OK) break;
                if (running == 0) break;
                curl_multi_poll(multi, nullptr, 0, POLL_MS, nullptr);
                std::lock_guard lock(mutex_);
                if (stop_) {
                    stopped = true;
                    break;
                }
            }
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
                if (msg->msg == CURLMSG_DONE && msg->easy_handle == easy) result = msg->data.result;
            curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
            curl_multi_remove_handle(multi, easy);
        }
        if (easy) curl_easy_cleanup(easy);

        response.ok = result == CURLE_OK && response.status >= 200 && response.status < 300;
        if (result != CURLE_OK) response.error = errorBuffer[0] ? errorBuffer : curl_easy_strerror(result);

        {
            std::lock_guard lock(mutex_);
            busy_ = 0;
            if (!stopped && !stop_) finished_.emplace_back(std::move(response), std::move(job.done));
        }
        idle_.notify_all();
        if (stopped) break;
    }
    idle_.notify_all();
}

} // namespace pf
