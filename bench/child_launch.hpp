#pragma once
// The real `blockgame` and the bare SDL program (bare_window) started as processes, timed from
// outside as a player meets them: each says on a file descriptor when it first draws a screen
// ("drawn LoadingScene 1"); its peak resident memory comes from wait4 when it ends.

#include "virtual_display.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <signal.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace bench {

inline constexpr int MARK_FD = 3;
inline constexpr double MARK_TIMEOUT_S = 120;

struct Mark {
    std::string scene;
    long frame = 0;
    double seconds = 0; // since the process was started
};

struct Launch {
    std::vector<Mark> marks;
    double peakMb = -1;
    bool ok = false;

    const Mark* markOf(const std::string& scene) const {
        for (const Mark& m : marks)
            if (m.scene == scene) return &m;
        return nullptr;
    }
};

inline std::string tempDir(const char* name) {
    namespace fs = std::filesystem;
    std::string dir = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return dir;
}

inline std::string siblingExe(const char* name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

inline double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The children's environment: ours with `display` (empty: none), reports to nowhere.
inline std::vector<std::string> childEnvironment(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string v = *e;
        // Each program picks its video driver itself: offscreen when headless, else the display's.
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 ||
            v.rfind("SDL_VIDEODRIVER=", 0) == 0 || v.rfind("BLOCKGAME_TELEMETRY_URL=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.push_back("BLOCKGAME_TELEMETRY_URL=");
    if (!display.empty()) env.push_back("DISPLAY=" + display);
    return env;
}

// Starts `args` with a pipe on MARK_FD and its output thrown away; reads marks until `until` is
// seen (or the child ends), then stops it with SIGTERM. Empty `until`: waits for it to end, and it
// must end well.
inline Launch launch(std::vector<std::string> args, const std::string& display, const std::string& until) {
    using Clock = std::chrono::steady_clock;
    Launch result;
    int fds[2];
    if (!pipeAbove(MARK_FD, fds)) return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], MARK_FD);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> env = childEnvironment(display);
    auto argv = pointers(args);
    auto envp = pointers(env);

    pid_t pid = -1;
    const Clock::time_point start = Clock::now();
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return result;
    }

    std::string pending;
    bool seen = false;
    while (!seen) {
        const double left = MARK_TIMEOUT_S - std::chrono::duration<double>(Clock::now() - start).count();
        pollfd p{fds[0], POLLIN, 0};
        if (left <= 0 || poll(&p, 1, int(left * 1000)) <= 0) break;
        char buffer[256];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        const double at = std::chrono::duration<double>(Clock::now() - start).count();
        if (n <= 0) break; // the child ended
        pending.append(buffer, std::size_t(n));
        for (std::size_t nl; (nl = pending.find('\n')) != std::string::npos; pending.erase(0, nl + 1)) {
            std::istringstream line(pending.substr(0, nl));
            std::string word;
            Mark mark;
            mark.seconds = at;
            if (line >> word >> mark.scene >> mark.frame && word == "drawn") result.marks.push_back(mark);
            seen = seen || (!until.empty() && mark.scene == until);
        }
    }
    close(fds[0]);
    if (!until.empty()) kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return result;
    result.peakMb = double(usage.ru_maxrss) / 1024; // kB on Linux
    result.ok = until.empty() ? WIFEXITED(status) && WEXITSTATUS(status) == 0 : seen;
    return result;
}

} // namespace bench
