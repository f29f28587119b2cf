/*
 * Runs a small loopback HTTP server on one background thread. The constructor opens the listening
 * socket and starts serve(), which accepts a client, reads its request head, records the target,
 * then either answers or parks the connection in a list only that thread touches. The test thread
 * sees progress through the target list, guarded by mutex_ and signalled by arrived_, and through
 * atomics. Waits for clients and for request data go through short polls, so raising stop_ ends
 * the thread soon, and the destructor can join it before closing the socket.
 */
#include "support/local_http_server.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support {
namespace {

constexpr int POLL_MS = 50;               // how often the server looks at its stop flag
constexpr int REQUEST_DEADLINE_MS = 3000; // a client that never finishes its request is dropped
constexpr std::size_t MAX_REQUEST_BYTES = 64 * 1024;

// Returns the listening socket, or -1 on failure; `port` is written only on success.
int listenOnLoopback(std::uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free one, which getsockname reads back below.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return -1;
    }
    port = ntohs(addr.sin_port);
    return fd;
}

// Reads up to the blank line that ends the request head. Empty when the client gave up, stalled
// or the server is stopping.
std::string readRequestHead(int fd, const std::atomic<bool>& stop) {
    std::string data;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(REQUEST_DEADLINE_MS);
    while (!stop && data.find("\r\n\r\n") == std::string::npos && data.size() < MAX_REQUEST_BYTES) {
        if (std::chrono::steady_clock::now() > deadline) return {};
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, POLL_MS);
        if (ready < 0 && errno != EINTR) return {};
        // A timeout or an interrupted poll goes round again, so the stop flag and the deadline are
        // checked at least every 50 ms or so.
        if (ready <= 0) continue;
        char buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return {};
        data.append(buffer, static_cast<std::size_t>(n));
    }
    // Stopping may leave a partial head in `data`, so it is dropped rather than recorded as a
    // request.
    return stop ? std::string() : data;
}

// "GET /path?query HTTP/1.1" -> "/path?query".
std::string requestTarget(const std::string& head) {
    std::size_t lineEnd = head.find("\r\n");
    std::string line = head.substr(0, lineEnd);
    std::size_t first = line.find(' ');
    std::size_t last = line.rfind(' ');
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, giving the 2 characters from 4. A line with
    // a single space has last == first and yields an empty target.
    if (first == std::string::npos || last <= first) return {};
    return line.substr(first + 1, last - first - 1);
}

void sendAll(int fd, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that
        // hung up into an error return instead of a SIGPIPE that would kill the test process.
        ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        sent += static_cast<std::size_t>(n);
    }
}

} // namespace

LocalHttpServer::LocalHttpServer(Mode mode, std::chrono::milliseconds delay) : mode_(mode), delay_(delay) {
    listenFd_ = listenOnLoopback(port_);
    // If listening failed there is no thread and port_ stays 0.
    if (listenFd_ >= 0) thread_ = std::thread([this] { serve(); });
}

LocalHttpServer::~LocalHttpServer() {
    // The order matters: the flag first, then shutdown to wake the poll, then the join. Closing
    // before the join could let the descriptor number be reused while the thread still polls it.
    stop_ = true;
    if (listenFd_ >= 0) ::shutdown(listenFd_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
}

std::string LocalHttpServer::baseUrl() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

std::vector<std::string> LocalHttpServer::targets() const {
    std::lock_guard lock(mutex_);
    return targets_;
}

bool LocalHttpServer::waitForRequests(std::size_t count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // The predicate is checked before waiting, so requests that came earlier count; a timeout
    // returns false.
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return targets_.size() >= count; });
}

std::uint16_t LocalHttpServer::closedPort() {
    std::uint16_t port = 0;
    int fd = listenOnLoopback(port);
    if (fd >= 0) ::close(fd);
    return port;
}

void LocalHttpServer::serve() {
    using Clock = std::chrono::steady_clock;
    struct Held {
        int fd;
        Clock::time_point due; // when AnswerLate answers; NeverAnswer holds until the server stops
    };
    std::vector<Held> held;
    auto answer = [this](int fd) {
        sendAll(fd, "HTTP/1.1 200 OK\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        ::close(fd);
        ++answered_;
    };
    while (!stop_) {
        int waitMs = POLL_MS;
        const auto now = Clock::now();
        for (auto it = held.begin(); it != held.end();) {
            if (mode_ == Mode::AnswerLate && it->due <= now) {
                answer(it->fd);
                it = held.erase(it);
                continue;
            }
            // Sleeps no longer than the nearest due time. The cast truncates, so 0.4 ms left
            // becomes 0 and the + 1 avoids spinning on zero-length polls.
            if (mode_ == Mode::AnswerLate)
                waitMs = std::min<int>(
                    waitMs,
                    int(std::chrono::duration_cast<std::chrono::milliseconds>(it->due - now).count()) + 1);
            ++it;
        }
        pollfd p{listenFd_, POLLIN, 0};
        int ready = ::poll(&p, 1, waitMs);
        if (ready <= 0) continue;
        int client = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (stop_) break;
            continue;
        }
        std::string head = readRequestHead(client, stop_);
        if (head.empty()) {
            ::close(client);
            continue;
        }
        {
            // Recorded before any answer goes out, so a client that has its response can already
            // find its target in the list.
            std::lock_guard lock(mutex_);
            targets_.push_back(requestTarget(head));
        }
        arrived_.notify_all();
        if (mode_ == Mode::Answer)
            answer(client);
        else
            held.push_back({client, Clock::now() + delay_});
    }
    // Connections still parked are closed without a response, which ends their clients' wait.
    for (const Held& h : held)
        ::close(h.fd);
}

} // namespace testing_support
