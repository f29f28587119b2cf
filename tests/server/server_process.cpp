#include "server_process.hpp"

#include <arpa/inet.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sqlite3.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef TELEMETRY_SERVER_EXE
#error "TELEMETRY_SERVER_EXE names the program under test"
#endif

namespace server_test {

namespace {

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

ServerProcess::ServerProcess(const std::vector<std::string>& args, long fileSizeLimit) {
    char pattern[] = "/tmp/telemetry-server-log-XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd < 0) return;
    log_ = pattern;
    std::vector<std::string> all{TELEMETRY_SERVER_EXE, "--listen", "127.0.0.1:0"};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        if (fileSizeLimit > 0) {
            const rlimit cap{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &cap);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(fd);
    // Its first line names the port it got.
    for (int i = 0; i < 1000 && port_ == 0; ++i) {
        const std::string text = slurp(log_);
        const std::size_t at = text.find("listening on http://127.0.0.1:");
        if (at != std::string::npos) {
            port_ =
                std::uint16_t(std::atoi(text.c_str() + at + std::strlen("listening on http://127.0.0.1:")));
            break;
        }
        int status;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ServerProcess::~ServerProcess() {
    stop();
    if (!log_.empty()) ::unlink(log_.c_str());
}

std::string ServerProcess::output() const {
    return slurp(log_);
}

void ServerProcess::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
    port_ = 0;
}

int ServerProcess::stop() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 1000; ++i) {
        int status;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            port_ = 0;
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill();
    return -1;
}

Connection::Connection(std::uint16_t port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd_ >= 0 && ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd_);
        fd_ = -1;
    }
    const int one = 1;
    if (fd_ >= 0) ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

Connection::~Connection() {
    if (fd_ >= 0) ::close(fd_);
}

bool Connection::send(const std::string& bytes) {
    std::size_t sent = 0;
    while (fd_ >= 0 && sent < bytes.size()) {
        const ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += std::size_t(n);
    }
    return fd_ >= 0;
}

Response Connection::read(std::chrono::milliseconds timeout) {
    Response r;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    auto fill = [&]() {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || fd_ < 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, int(left.count())) <= 0) return false;
        char buf[65536];
        const ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
        if (n <= 0) {
            r.closed = true;
            return false;
        }
        pending_.append(buf, std::size_t(n));
        return true;
    };
    std::size_t end;
    while ((end = pending_.find("\r\n\r\n")) == std::string::npos)
        if (!fill()) return r;
    const std::string head = pending_.substr(0, end);
    std::size_t length = 0;
    bool chunked = false;
    std::istringstream lines(head);
    std::string line;
    std::getline(lines, line);
    if (line.rfind("HTTP/1.1 ", 0) == 0) r.status = std::atoi(line.c_str() + 9);
    while (std::getline(lines, line)) {
        std::string lower = line;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower.rfind("content-length:", 0) == 0) length = std::size_t(std::atol(line.c_str() + 15));
        if (lower.rfind("connection: close", 0) == 0) r.closed = true;
        if (lower.rfind("transfer-encoding: chunked", 0) == 0) chunked = true;
    }
    if (chunked) { // as ClickHouse answers
        pending_.erase(0, end + 4);
        for (;;) {
            std::size_t eol;
            while ((eol = pending_.find("\r\n")) == std::string::npos)
                if (!fill()) return r;
            const std::size_t size = std::strtoul(pending_.c_str(), nullptr, 16);
            while (pending_.size() < eol + 2 + size + 2)
                if (!fill()) return r;
            r.body += pending_.substr(eol + 2, size);
            pending_.erase(0, eol + 2 + size + 2);
            if (size == 0) return r;
        }
    }
    while (pending_.size() < end + 4 + length)
        if (!fill()) break;
    r.body = pending_.substr(end + 4, length);
    pending_.erase(0, std::min(pending_.size(), end + 4 + length));
    return r;
}

Response Connection::get(const std::string& target) {
    if (!send("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n")) return {};
    return read();
}

bool Connection::closedWithin(std::chrono::milliseconds timeout) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, int(timeout.count())) <= 0) return false;
    char c;
    return ::recv(fd_, &c, 1, 0) <= 0;
}

Response get(std::uint16_t port, const std::string& target) {
    Connection c(port);
    return c.get(target);
}

std::string percentEncode(const std::string& value) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

std::string deviceTarget(const std::string& device, const std::string& idfa) {
    return "/Device.php?virtual_device_id=" + percentEncode(device) +
           "&system_type=1&frame_width=1080&frame_height=2340&idfa=" + percentEncode(idfa) + "&app_type=43";
}
std::string gameTimeTarget(const std::string& device, long long open, long long update,
                           const std::string& version) {
    return "/GameTimeLog.php?virtual_device_id=" + percentEncode(device) +
           "&app_type=43&open_time=" + std::to_string(open) + "&update_time=" + std::to_string(update) +
           "&version=" + percentEncode(version);
}
std::string adTarget(bool click, int adType, const std::string& device, const std::string& version) {
    return std::string(click ? "/app/AdClick.php" : "/app/AdShow.php") +
           "?app_type=43&virtual_device_id=" + percentEncode(device) + "&version=" + percentEncode(version) +
           "&ad_type=" + std::to_string(adType);
}
std::string levelTarget(int level, const std::string& device, const std::string& version) {
    return "/app/LevelRetention.php?app_type=43&virtual_device_id=" + percentEncode(device) +
           "&level=" + std::to_string(level) + "&version=" + percentEncode(version);
}
std::string eventTarget(const std::string& event, const std::string& device, const std::string& version) {
    return "/app/EventCount.php?app_type=43&virtual_device_id=" + percentEncode(device) +
           "&event_id=" + percentEncode(event) + "&version=" + percentEncode(version);
}

std::string clickhouseBinary() {
    for (const char* p : {"/usr/sbin/clickhouse-server", "/usr/bin/clickhouse-server"})
        if (::access(p, X_OK) == 0) return p;
    return "";
}

namespace {
std::uint16_t freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}
} // namespace

ClickHouse::ClickHouse(const std::string& dir) : dir_(dir), http_(freePort()), tcp_(freePort()) {
    std::ofstream(dir + "/users.xml") << "<yandex><profiles><default></default></profiles><users><default>"
                                         "<password></password><networks><ip>127.0.0.1</ip></networks>"
                                         "<profile>default</profile><quota>default</quota></default></users>"
                                         "<quotas><default></default></quotas></yandex>\n";
    std::ofstream(dir + "/config.xml")
        << "<yandex><logger><level>warning</level><log>" << dir << "/server.log</log><errorlog>" << dir
        << "/error.log</errorlog><console>0</console></logger><http_port>" << http_
        << "</http_port><tcp_port>" << tcp_ << "</tcp_port><listen_host>127.0.0.1</listen_host><path>" << dir
        << "/data/</path><tmp_path>" << dir << "/tmp/</tmp_path><users_config>" << dir
        << "/users.xml</users_config><default_profile>default</default_profile>"
           "<default_database>default</default_database><mark_cache_size>268435456</mark_cache_size></"
           "yandex>\n";
    start();
}

ClickHouse::~ClickHouse() {
    kill();
}

void ClickHouse::start() {
    pid_ = ::fork();
    if (pid_ == 0) {
        const std::string config = "--config-file=" + dir_ + "/config.xml";
        const std::string exe = clickhouseBinary();
        ::execl(exe.c_str(), exe.c_str(), config.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 300; ++i) {
        if (get(http_, "/ping").status == 200) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

void ClickHouse::kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool ClickHouse::up() const {
    return get(http_, "/ping").status == 200;
}

// GET: ClickHouse takes read-only queries so.
std::string ClickHouse::query(const std::string& sql) const {
    return get(http_, "/?query=" + percentEncode(sql)).body;
}

std::optional<long long> rows(const std::string& db, const std::string& table) {
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(handle);
        return std::nullopt;
    }
    sqlite3_busy_timeout(handle, 5000);
    std::optional<long long> count;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(handle, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &stmt, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        count = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(handle);
    return count;
}

} // namespace server_test
