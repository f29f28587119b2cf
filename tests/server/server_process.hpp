#pragma once
// The real telemetry-server as a child process on 127.0.0.1 (a free port), and a plain-socket
// HTTP client that sends exactly the bytes a test gives it, for the tests and the benchmarks.

#include "platform_base/temp_dir.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace server_test {

using testing_support::TempDir;

class ServerProcess {
public:
    // Starts the server with `args` plus --listen 127.0.0.1:0 and waits for its address line.
    // `fileSizeLimit`: RLIMIT_FSIZE for the child, a disk that is full past that many bytes.
    explicit ServerProcess(const std::vector<std::string>& args, long fileSizeLimit = 0);
    ~ServerProcess(); // SIGTERM, then SIGKILL if it lingers
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool running() const { return port_ != 0; }
    std::uint16_t port() const { return port_; }
    int pid() const { return pid_; }
    std::string output() const; // stdout and stderr so far
    void kill();                // SIGKILL, reaped
    int stop();                 // SIGTERM; the exit status (-1 when it had to be killed)

private:
    int pid_ = -1;
    std::uint16_t port_ = 0;
    std::string log_;
};

struct Response {
    int status = 0; // 0: no answer (closed or timed out)
    std::string body;
    bool closed = false; // the server said "Connection: close" or closed the socket after it
};

// One connection, kept alive across requests.
class Connection {
public:
    explicit Connection(std::uint16_t port);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    bool ok() const { return fd_ >= 0; }
    bool send(const std::string& bytes);
    // Reads one whole response (headers and Content-Length body), waiting at most `timeout`.
    Response read(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000));
    Response get(const std::string& target); // GET target HTTP/1.1, keep-alive
    // Whether the peer closed the connection within `timeout` (reads nothing else).
    bool closedWithin(std::chrono::milliseconds timeout);

private:
    int fd_ = -1;
    std::string pending_;
};

// One GET on a fresh connection.
Response get(std::uint16_t port, const std::string& target);

// The game's query strings, as its telemetry client builds them (values percent-encoded).
std::string deviceTarget(const std::string& device, const std::string& idfa = "");
std::string gameTimeTarget(const std::string& device, long long open, long long update,
                           const std::string& version = "1.0.0");
std::string adTarget(bool click, int adType, const std::string& device, const std::string& version = "1.0.0");
std::string levelTarget(int level, const std::string& device, const std::string& version = "1.0.0");
std::string eventTarget(const std::string& event, const std::string& device,
                        const std::string& version = "1.0.0");
std::string percentEncode(const std::string& value);

// Debian's clickhouse-server with a scratch configuration in `dir`, on 127.0.0.1 only (free ports).
std::string clickhouseBinary(); // "" when it is not installed
class ClickHouse {
public:
    explicit ClickHouse(const std::string& dir);
    ~ClickHouse();
    ClickHouse(const ClickHouse&) = delete;
    ClickHouse& operator=(const ClickHouse&) = delete;
    void start(); // and waits (bounded) for it to answer
    void kill();  // SIGKILL, reaped
    bool up() const;
    std::uint16_t port() const { return http_; }
    std::string query(const std::string& sql) const; // a read-only query's answer

private:
    std::string dir_;
    std::uint16_t http_, tcp_;
    int pid_ = -1;
};

// Rows per table in a server's database, read with SQLite directly (nullopt: unreadable).
std::optional<long long> rows(const std::string& db, const std::string& table);

} // namespace server_test
