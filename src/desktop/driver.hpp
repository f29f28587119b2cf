#pragma once
// The whole `blockgame` program: reads the command line and the environment, sets the platform up
// for a window or a headless run, launches the application, runs the script and the frame loop,
// and shuts everything down in order. Returns the exit status: 0, 1 when something could not be
// done (no display, a file not written), 2 for a bad command line or a bad script line.

#include <string>
#include <vector>

namespace desktop {

inline constexpr int EXIT_FAILED = 1;
inline constexpr int EXIT_BAD_INPUT = 2;

int runProgram(const std::vector<std::string>& args);

// The one line shown when a window cannot be opened.
std::string noDisplayMessage(const std::string& detail);

} // namespace desktop
