/*
 * Forks and execs a program with its stdout and stderr redirected to two files in a private temp
 * directory, so a child can write any amount without blocking on a full pipe. The constructor
 * prepares everything before the fork, wait() polls for the end and then reads both files, and the
 * destructor reaps the child before deleting the directory. pid_ ties these together: above 0 it
 * means a child still to be reaped.
 */
#include "child_process.hpp"

#include "support/harness.hpp"
#include "support/read_file.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace desktop_test {
namespace {

constexpr uid_t NOBODY = 65534;

using testing_support::readFile;

// Inherited entries named in `env` are dropped first, so a set variable appears once and a nullopt
// one not at all: with {"A", "2"}, an inherited "A=1" is skipped and "A=2" appended.
std::vector<std::string> childEnvironment(const ChildEnv& env) {
    std::vector<std::string> result;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (!env.count(entry.substr(0, entry.find('=')))) result.push_back(entry);
    }
    for (const auto& [name, value] : env)
        if (value) result.push_back(name + "=" + *value);
    return result;
}

// The result points into `strings`, which must stay alive and unchanged until exec; execve finds
// the end by the null entry.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (auto& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Between fork and exec: only calls that are safe there.
[[noreturn]] void becomeProgram(const char* program, char** argv, char** envp, int out, int err,
                                const ChildLimits& limits) {
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (limits.fileSizeBytes) {
        const rlimit cap{rlim_t(*limits.fileSizeBytes), rlim_t(*limits.fileSizeBytes)};
        ::setrlimit(RLIMIT_FSIZE, &cap);
    }
    // The group goes first: once the user id is dropped, setgid would be refused. Exit status 126
    // means this step failed, 127 that execve did.
    if (limits.dropRoot && ::geteuid() == 0 && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) ::_exit(126);
    ::execve(program, argv, envp);
    ::_exit(127);
}

} // namespace

Child::Child(const std::string& program, const std::vector<std::string>& args, const ChildEnv& env,
             const ChildLimits& limits)
    : dir_(testing_support::makeTempDir("blockgame-child-")), outPath_(dir_ + "/out"),
      errPath_(dir_ + "/err") {
    std::vector<std::string> argStrings = {program};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings = childEnvironment(env);
    std::vector<char*> argv = pointers(argStrings), envp = pointers(envStrings);
    // O_CLOEXEC closes these descriptors at exec, while the dup2 copies on 1 and 2 stay open.
    // Being opened before the fork, they remain writable after root is dropped.
    const int out = ::open(outPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    const int err = ::open(errPath_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    pid_ = ::fork();
    if (pid_ == 0) becomeProgram(program.c_str(), argv.data(), envp.data(), out, err, limits);
    if (pid_ < 0) startError_ = std::string("cannot start ") + program + ": " + std::strerror(errno);
    ::close(out);
    ::close(err);
}

Child::~Child() {
    // A zero timeout polls once, then kills a child that is still running.
    if (pid_ > 0) wait(0);
    testing_support::removeTree(dir_);
}

std::string Child::errSoFar() const {
    return readFile(errPath_);
}

ChildResult Child::wait(double timeoutSeconds) {
    ChildResult result;
    if (pid_ > 0) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        int wstatus = 0;
        pid_t done = 0;
        while ((done = ::waitpid(pid_, &wstatus, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Still running at the deadline. SIGKILL cannot be caught, so the blocking wait that
        // follows ends; it is retried when a signal interrupts it.
        if (done == 0) {
            ::kill(pid_, SIGKILL);
            while (::waitpid(pid_, &wstatus, 0) < 0 && errno == EINTR) {
            }
        }
        if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
        if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
        // The pid may be reused once reaped, so a later wait() or the destructor must not touch
        // it.
        pid_ = -1;
    }
    result.out = readFile(outPath_);
    result.err = startError_ + readFile(errPath_);
    return result;
}

ChildResult runChild(const std::string& program, const std::vector<std::string>& args, const ChildEnv& env,
                     const ChildLimits& limits) {
    return Child(program, args, env, limits).wait();
}

} // namespace desktop_test
