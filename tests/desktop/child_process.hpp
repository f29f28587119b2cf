#pragma once
// Runs a program as a child process with extra or removed environment variables and collects
// its exit status and output, for tests of the `blockgame` executable itself.

#include <map>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace desktop_test {

struct ChildResult {
    int status = -1; // the exit status; -1 when it did not exit normally
    int signal = 0;  // the signal that ended it, when one did
    std::string out, err;
};

using ChildEnv = std::map<std::string, std::optional<std::string>>;

// What the child sets up for itself before the program starts.
struct ChildLimits {
    std::optional<long> fileSizeBytes; // RLIMIT_FSIZE: a disk that is full past this size
    bool dropRoot = false;             // run as "nobody" when started as root, so permissions hold
};

// A running child; its output goes to files read when it ends.
class Child {
public:
    // `env`: a value sets the variable, nullopt removes it; the rest of the environment is inherited.
    Child(const std::string& program, const std::vector<std::string>& args, const ChildEnv& env = {},
          const ChildLimits& limits = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t pid() const { return pid_; }
    // What it wrote so far to stderr.
    std::string errSoFar() const;
    // Waits for it to end; after `timeoutSeconds` it is killed (and `signal` says SIGKILL).
    ChildResult wait(double timeoutSeconds = 600);

private:
    std::string dir_, outPath_, errPath_, startError_;
    pid_t pid_ = -1;
};

ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const ChildEnv& env = {}, const ChildLimits& limits = {});

} // namespace desktop_test
