#pragma once
// The command line of `blockgame` and the settings it resolves to, with the environment
// overrides: flag first, then environment variable, then the default.

#include "platform/base/geometry.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Options {
    bool headless = false;
    bool help = false;
    bool verbose = false;   // --verbose: the window's log on the console too (headless always prints it)
    std::string scene;      // --scene NAME (an entry of sceneTable()); empty: the default
    std::string script;     // --script FILE
    std::string dataDir;    // --data-dir DIR
    std::string resDir;     // --res-dir DIR
    std::string screenshot; // --screenshot FILE, written when the run ends
    std::string record;     // --record FILE: the run as a script
    std::optional<std::uint32_t> seed;
    std::optional<long> frames;   // frames to run after the script (headless) or before closing
    std::optional<pf::Size> size; // --size WxH: the frame in pixels (headless; the window's start size)
    std::optional<int> marks;     // --marks FD: a line to FD as each screen is first drawn (benchmarks)
    std::optional<long> bot;      // --bot N: the bot plays N games (headless)
    bool moveMode = false;        // --mode move (the bot's mode; classic unless set)
    bool skipTutorial = false;    // --skip-tutorial: both tutorials stored as finished before launch
    std::string journal;          // --journal FILE: the bot's journal of saves and key writes
};

struct ParsedOptions {
    Options options;
    std::string error; // empty when the command line is good
};

// "WxH" in whole pixels, each from 1 to 8192.
bool parseFrameSize(const std::string& text, pf::Size& out);

// Accepts "--flag VALUE" and "--flag=VALUE".
ParsedOptions parseOptions(const std::vector<std::string>& args);
std::string usageText();

using EnvLookup = std::function<const char*(const char*)>;

struct Settings {
    std::string dataDir;      // the writable directory, ends with '/'
    std::string resourceRoot; // the folder that holds res/
};

// `--data-dir` or BLOCKGAME_DATA_DIR, else $XDG_DATA_HOME/blockgame/, else ~/.local/share/blockgame/.
std::string resolveDataDir(const Options& options, const EnvLookup& env);
// `--res-dir` or BLOCKGAME_RES_DIR (the res/ folder itself or the folder holding it), else the parent of the
// res/ this build produced, else the installed one beside the executable (../share/blockgame). Empty when
// none exists.
std::string resolveResourceRoot(const Options& options, const EnvLookup& env, const std::string& exeDir);
Settings resolveSettings(const Options& options, const EnvLookup& env, const std::string& exeDir);

// What is wrong with the values that name things outside the program, as the message to refuse
// them with; empty when they are usable. `--res-dir` (or BLOCKGAME_RES_DIR) must be a folder that
// holds a res/ folder with something in it (or that res/ itself), `--marks` an open file descriptor
// that takes writes, `--journal` a file that can be appended to (it is created when missing).
std::string checkNamedValues(const Options& options, const EnvLookup& env);

} // namespace desktop
