#include "platform/base/files.hpp"

#include "platform/base/context.hpp"
#include "platform/base/log.hpp"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace pf {
namespace fs = std::filesystem;
namespace {

bool hasNul(const std::string& s) {
    return s.find('\0') != std::string::npos;
}

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

// A relative resource name stays below the folder it is looked up in: no ".." component.
bool staysInside(const std::string& name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    return true;
}

bool isFile(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool writeAll(int fd, const std::string& content) {
    const char* p = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

bool writeInPlace(const std::string& path, const std::string& content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = writeAll(fd, content);
    return (::close(fd) == 0) && ok;
}

// After a rename the directory entry itself must reach the disk for the new file to survive a crash.
void syncDirectory(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

} // namespace

Files& Files::instance() {
    return Context::value<Files>(Context::Stage::base);
}

void Files::setResourceRoot(const std::string& dir) {
    root_ = withSlash(dir);
}

void Files::addSearchPath(const std::string& path) {
    if (hasNul(path)) return;
    searchPaths_.push_back(withSlash(path));
}

void Files::clearSearchPaths() {
    searchPaths_.clear();
}

void Files::setWritableDir(const std::string& dir) {
    std::error_code ec;
    fs::path path = fs::absolute(dir.empty() ? std::string(".") : dir, ec);
    if (ec) path = dir.empty() ? std::string(".") : dir;
    writable_ = withSlash(path.lexically_normal().string());
    fs::create_directories(writable_, ec);
    if (ec) Log::error("cannot create writable directory " + writable_ + ": " + ec.message());
}

std::string Files::fullPath(const std::string& name) const {
    if (name.empty() || hasNul(name)) return {};
    if (name.front() == '/') return isFile(name) ? name : std::string();
    if (!staysInside(name)) return {};

    const auto found = [this](const std::string& path) {
        return source_.isFile ? source_.isFile(path) : isFile(path);
    };
    std::string candidate = root_ + name;
    if (found(candidate)) return candidate;
    for (const auto& dir : searchPaths_) {
        candidate = (!dir.empty() && dir.front() == '/' ? dir : root_ + dir) + name;
        if (found(candidate)) return candidate;
    }
    return {};
}

bool Files::exists(const std::string& name) const {
    return !fullPath(name).empty();
}

std::optional<std::string> Files::read(const std::string& name) const {
    std::string path = fullPath(name);
    if (path.empty()) return std::nullopt;
    return readResource(path);
}

std::optional<std::string> Files::readResource(const std::string& fullPath) const {
    if (source_.read && !(fullPath.empty() || hasNul(fullPath))) return source_.read(fullPath);
    return readPath(fullPath);
}

void Files::setResourceSource(ResourceSource source) {
    if (!source.isFile || !source.read) source = {};
    source_ = std::move(source);
}

std::optional<std::string> Files::readPath(const std::string& path) {
    if (path.empty() || hasNul(path) || !isFile(path)) return std::nullopt;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string content;
    char buffer[16384];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        content.append(buffer, n);
    bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return content;
}

bool Files::writeAtomically(const std::string& path, const std::string& content) {
    if (path.empty() || hasNul(path) || path.back() == '/') return false;
    std::size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);

    // A device or a pipe (/dev/stdout, /dev/full) cannot be replaced: it is written in place.
    struct stat old {};
    const bool exists = ::stat(path.c_str(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? false : writeInPlace(path, content);

    const std::string temp = temporaryPath(path);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    // The name holds our process id, so one already there was left by a dead process that had it.
    if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0)
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return false;

    // Keep the old file's mode, or the usual one for a new file.
    ::fchmod(fd, exists ? (old.st_mode & 07777) : 0644);

    bool ok = writeAll(fd, content) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncDirectory(dir);
    return true;
}

std::string Files::temporaryPath(const std::string& path) {
    static std::atomic<unsigned long> counter{0};
    return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++counter);
}

int Files::removeStaleTemporaries(const std::string& path, double minAgeSeconds) {
    if (path.empty() || hasNul(path) || path.back() == '/') return 0;
    const std::size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    const std::string plain = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp";
    const std::string mine = plain + "." + std::to_string(::getpid()) + ".";
    const auto now = std::chrono::system_clock::now();
    int removed = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name != plain && !name.starts_with(plain + ".")) continue;
        if (name.starts_with(mine)) continue;
        struct stat st {};
        if (::lstat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        const auto changed = std::chrono::system_clock::from_time_t(st.st_mtim.tv_sec);
        if (std::chrono::duration<double>(now - changed).count() < minAgeSeconds) continue;
        if (::unlink(it->path().c_str()) == 0) ++removed;
    }
    return removed;
}

bool Files::removeFile(const std::string& path) {
    if (path.empty() || hasNul(path)) return false;
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

} // namespace pf
