#pragma once
// Where the game's debug log goes in the desktop program. Headless runs print it on stderr, as
// the tests and scripts read it there. In a window the console stays quiet: every line goes to
// LOG_FILE in the data folder (the last run's, started afresh at each start), and only the error
// lines reach the console too; --verbose prints every line as well.

#include <string>

namespace desktop {

inline constexpr const char* LOG_FILE = "blockgame.log";

// Routes pf::Log as above for the run; false (and the log stays on stderr) when the file cannot
// be opened, with a line saying so.
bool routeWindowLog(const std::string& dataDir, bool verbose);

} // namespace desktop
