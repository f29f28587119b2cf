#pragma once
// A real HTTP/1.1 server on 127.0.0.1 for tests and benchmarks: answers every GET with 200 and an
// empty body, at once or after a delay, or never (holding the connection open until it stops),
// and records each request's target ("/path?query") in order. A server that refuses is a port
// with nothing listening: closedPort().

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

class LocalHttpServer {
public:
    // AnswerLate answers each request `delay` after it arrived, without holding up the others.
    enum class Mode { Answer, NeverAnswer, AnswerLate };

    // Binds an ephemeral port on 127.0.0.1.
    explicit LocalHttpServer(Mode mode = Mode::Answer,
                             std::chrono::milliseconds delay = std::chrono::milliseconds(5000));
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    std::uint16_t port() const { return port_; }
    std::string baseUrl() const; // "http://127.0.0.1:PORT"
    std::vector<std::string> targets() const;
    // Waits (bounded) until at least `count` requests have arrived.
    bool waitForRequests(std::size_t count, int timeoutMs = 5000) const;
    std::size_t answered() const { return answered_; }

    // A port on 127.0.0.1 with nothing listening (bound, then closed).
    static std::uint16_t closedPort();

private:
    void serve();

    Mode mode_;
    std::chrono::milliseconds delay_;
    std::atomic<std::size_t> answered_{0};
    int listenFd_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<std::string> targets_;
    std::thread thread_;
};

} // namespace testing_support
