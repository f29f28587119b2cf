#pragma once
// An X display of our own (Xvfb) for the benchmarks measured in a window, so that a clean clone's
// bench/run and the quick pass of ./test measure them with no display of the machine's, and nothing
// on that display is touched. Torn down with the object.

#include "board/design_size.hpp"
#include "platform/backend/sdl/sdl_window.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

// argv or envp for posix_spawn from strings that outlive the call.
inline std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// A pipe whose ends are closed at exec and lie above `lowest`, so that a dup2 onto a descriptor
// below it is the child's only copy of the writing end.
inline bool pipeAbove(int lowest, int fds[2]) {
    int raw[2];
    if (pipe2(raw, O_CLOEXEC) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        fds[i] = fcntl(raw[i], F_DUPFD_CLOEXEC, lowest + 1);
        close(raw[i]);
    }
    return fds[0] >= 0 && fds[1] >= 0;
}

class VirtualDisplay {
public:
    static constexpr int WIDTH = 1200, HEIGHT = 2000;
    // The game's window on this display ("WxH"): the size a bare program's window takes to compare.
    static std::string gameWindowSize() {
        const pf::Size size = pf::defaultWindowSize({float(WIDTH), float(HEIGHT)}, DESIGN_SIZE);
        return std::to_string(int(size.width)) + "x" + std::to_string(int(size.height));
    }

    VirtualDisplay() {
        constexpr int DISPLAY_FD = 3;
        int fds[2];
        if (!pipeAbove(DISPLAY_FD, fds)) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], DISPLAY_FD);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {
            "Xvfb",      "-displayfd", std::to_string(DISPLAY_FD),
            "-screen",   "0",          std::to_string(WIDTH) + "x" + std::to_string(HEIGHT) + "x24",
            "-nolisten", "tcp"};
        auto argv = pointers(args);
        const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (spawned != 0) {
            pid_ = -1;
            close(fds[0]);
            return;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&p, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty()) name_ = ":" + number;
    }
    ~VirtualDisplay() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    // ":N", or empty when Xvfb is missing or did not start.
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

} // namespace bench
