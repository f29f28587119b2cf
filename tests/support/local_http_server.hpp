#pragma once
// A real HTTP/1.1 server on 127.0.0.1 for tests: answers every GET with 200 and an empty body
// (or stays silent when told to), and records each request's target ("/path?query") in order.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LocalHttpServer {
public:
    enum class Mode { Answer, NeverAnswer };

    explicit LocalHttpServer(Mode mode = Mode::Answer); // binds an ephemeral port on 127.0.0.1
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string baseUrl() const; // "http://127.0.0.1:PORT"
    std::vector<std::string> targets() const;
    // Waits (bounded) until at least `count` requests have arrived.
    bool waitForRequests(std::size_t count, int timeoutMs = 5000) const;

    // A port on 127.0.0.1 with nothing listening (bound, then closed).
    static std::uint16_t closedPort();

private:
    void serve();

    Mode mode_;
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<std::string> targets_;
    std::thread thread_;
};

} // namespace testing_support
