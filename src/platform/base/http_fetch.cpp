// HttpClient in the browser: emscripten's fetch (XMLHttpRequest underneath). No worker: the
// browser runs the transfers and calls back between frames; the callbacks wait in finished_ for
// pollCompleted(), so game code still runs only from the director's step.
#ifdef __EMSCRIPTEN__

// The worker's fields of the shared header have no use here.
#pragma clang diagnostic ignored "-Wunused-private-field"

#include "platform/base/context.hpp"
#include "platform/base/http.hpp"
#include "platform/base/log.hpp"

#include <algorithm>
#include <cstring>
#include <emscripten/fetch.h>
#include <memory>

namespace pf {
namespace {

constexpr std::size_t MAX_BODY_BYTES = 4 * 1024 * 1024;
constexpr std::size_t MAX_SENT_KEPT = 512;

// What a transfer carries to its callbacks: the client (alive for the process) and the job.
struct Pending {
    HttpClient* client;
    HttpClient::Callback done;
    std::string url;
};

} // namespace

HttpClient& HttpClient::instance() {
    static HttpClient* client = [] {
        auto* made = new HttpClient(Start::later);
        Context::instance().onReset(Context::Stage::base, [made] { made->clearSent(); });
        return made;
    }();
    return *client;
}

HttpClient::HttpClient(Start, std::string) {}

// The browser sends every request itself: nothing to open.
void HttpClient::start() {}

void HttpClient::stopAtExit() {}

void HttpClient::failQueued() {}

HttpClient::~HttpClient() {
    stop(0, false);
}

std::size_t HttpClient::shutDown(long graceMs) {
    return stop(graceMs, false);
}

// A page never waits for a transfer: those still out are left to the browser and their
// callbacks dropped.
std::size_t HttpClient::stop(long, bool) {
    std::lock_guard lock(mutex_);
    if (stop_) return 0;
    stop_ = true;
    return std::size_t(busy_);
}

void HttpClient::get(const std::string& url, Callback done) {
    if (stop_) return;
    if (sent_.size() >= MAX_SENT_KEPT) sent_.erase(sent_.begin(), sent_.begin() + MAX_SENT_KEPT / 2);
    sent_.push_back(url);
    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "GET");
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.timeoutMSecs = static_cast<unsigned long>(totalMs_);
    attr.userData = new Pending{this, std::move(done), url};
    const auto finish = [](emscripten_fetch_t* fetch) {
        std::unique_ptr<Pending> pending(static_cast<Pending*>(fetch->userData));
        HttpClient& client = *pending->client;
        HttpResponse response;
        response.url = pending->url;
        response.status = fetch->status;
        response.ok = fetch->status >= 200 && fetch->status < 300;
        if (!response.ok) response.error = fetch->status ? fetch->statusText : "no answer";
        if (response.ok && fetch->data)
            response.body.assign(fetch->data, std::min<std::size_t>(fetch->numBytes, MAX_BODY_BYTES));
        emscripten_fetch_close(fetch);
        --client.busy_;
        if (client.stop_) return;
        client.finished_.emplace_back(std::move(response), std::move(pending->done));
        client.anyFinished_.store(true, std::memory_order_relaxed);
    };
    attr.onsuccess = finish;
    attr.onerror = finish;
    ++busy_;
    emscripten_fetch(&attr, url.c_str());
}

void HttpClient::pollCompleted() {
    if (!anyFinished_.load(std::memory_order_relaxed)) return;
    std::vector<std::pair<HttpResponse, Callback>> ready;
    ready.swap(finished_);
    anyFinished_.store(false, std::memory_order_relaxed);
    for (auto& [response, done] : ready)
        if (done) done(response);
}

void HttpClient::setTimeouts(long connectMs, long totalMs) {
    connectMs_ = connectMs;
    totalMs_ = totalMs;
}

// Nothing can be waited for on the page's one thread.
bool HttpClient::waitIdle(long) {
    return busy_ == 0;
}

void HttpClient::run() {}

} // namespace pf

#endif // __EMSCRIPTEN__
