#pragma once
// Runs a program as a child process with extra or removed environment variables and collects
// its exit status and output, for tests of the `blockgame` executable itself.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace desktop_test {

struct ChildResult {
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string out, err;
};

// `env`: a value sets the variable, nullopt removes it; the rest of the environment is inherited.
ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::optional<std::string>>& env = {});

} // namespace desktop_test
