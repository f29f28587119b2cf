#pragma once
// The HTTP/1.1 front: Boost.Beast on Asio (asynchronous, a few threads for many connections).
// Keep-alive, caps on the request line (414) and the headers (431), time-outs for idle and slow
// clients, the report paths under the base path, the dashboard and its JSON.

#include "batcher.hpp"
#include "report.hpp"
#include "store.hpp"

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <memory>
#include <string>

namespace ts {

struct HttpSettings {
    std::string address = "127.0.0.1";
    unsigned short port = 8080;
    std::string basePath; // "" or "/something" without a trailing slash
    std::size_t maxUrlBytes = 4096;
    std::size_t maxHeaderBytes = 8192;
    std::chrono::milliseconds idleTimeout{30000};    // a kept-alive connection with nothing asked
    std::chrono::milliseconds requestTimeout{10000}; // from a request's first byte to its last
    std::size_t maxConnections = 20000;
};

struct Counters {
    std::atomic<std::uint64_t> stored[KIND_COUNT]{};
    std::atomic<std::uint64_t> rejected{0};    // 400 for a report
    std::atomic<std::uint64_t> notFound{0};    // 404
    std::atomic<std::uint64_t> unavailable{0}; // 503
    std::atomic<std::uint64_t> malformed{0};   // broken HTTP, 414, 431
    std::atomic<std::uint64_t> connections{0}; // open now
};

// What becomes of a report that passed its checks: its id, its advertising id hashed, its batch.
class Ingest {
public:
    // `batcher` null: storage switched off (answers 200 at once; for measuring the front alone).
    Ingest(Batcher* batcher, std::string idfaKey, bool keepIdfa);
    // Stamps and queues the report; `done` as Batcher's. False when the queue is full.
    bool accept(Report report, Batcher::Done done);
    std::string protectIdfa(const std::string& idfa) const;

private:
    Batcher* batcher_;
    std::string idfaKey_;
    bool keepIdfa_;
    std::uint64_t idBase_;
    std::atomic<std::uint64_t> next_{0};
};

class HttpServer {
public:
    // `threads` network threads, each with its own event loop and its share of the connections.
    HttpServer(int threads, HttpSettings settings, Limits limits, Ingest& ingest, Store* store);
    ~HttpServer();
    // Binds and starts accepting; false with `error` when the address cannot be had.
    bool listen(std::string& error);
    unsigned short port() const;
    boost::asio::io_context& io(); // the first thread's loop (signals, the acceptor)
    void run();                    // serves on every thread until shutdown()
    void stop();                   // no new connections
    void shutdown();               // every thread's loop stops
    Counters& counters() { return counters_; }

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
    Counters counters_;
};

// Keyed hash of an advertising id: hex HMAC-SHA-256, so the same device stays the same row.
std::string keyedHash(const std::string& key, const std::string& value);

} // namespace ts
