#include "desktop/options.hpp"

#include "board/design_size.hpp"
#include "desktop/app_factory.hpp"
#include "platform/scene/design_resolution.hpp"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace desktop {
namespace fs = std::filesystem;
namespace {

template <class T> bool parseInteger(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

} // namespace

bool parseFrameSize(const std::string& text, pf::Size& out) {
    const auto x = text.find('x');
    int w = 0, h = 0;
    if (x == std::string::npos || !parseInteger(text.substr(0, x), w) || !parseInteger(text.substr(x + 1), h))
        return false;
    if (w < 1 || h < 1 || w > 8192 || h > 8192) return false;
    out = {float(w), float(h)};
    return true;
}

namespace {

std::string withSlash(std::string dir) {
    if (!dir.empty() && dir.back() != '/') dir += '/';
    return dir;
}

bool isDir(const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec);
}

// Resource names start with "res/", so the root is the folder holding res/. People point at either.
std::string rootOf(const std::string& dir) {
    fs::path p = fs::path(dir).lexically_normal();
    if (p.filename().empty()) p = p.parent_path(); // "a/res/" -> "a/res"
    if (!isDir(p / "res") && p.filename() == "res") p = p.parent_path();
    return p.empty() ? "./" : withSlash(p.string());
}

} // namespace

std::string usageText() {
    std::string text =
        "usage: blockgame [--headless] [--script FILE] [--data-dir DIR] [--res-dir DIR] [--seed N]\n"
        "                 [--frames N] [--screenshot FILE] [--size WxH] [--scene NAME] [--record FILE]\n"
        "                 [--marks FD] [--bot N [--mode classic|move] [--skip-tutorial] [--journal FILE]]\n"
        "                 [--verbose]\n"
        "  --headless         no window: fixed 1/60 s frames, the clock moves with game time\n"
        "  --script FILE      run the commands of FILE (one a line, '#' starts a comment)\n"
        "  --data-dir DIR     where the game saves (or BLOCKGAME_DATA_DIR)\n"
        "  --res-dir DIR      the resources: res/ or the folder holding it (or BLOCKGAME_RES_DIR)\n"
        "  --seed N           seed of the random engine\n"
        "  --frames N         headless: frames to run after the script; windowed: close after N\n"
        "  --screenshot FILE  write a PNG of the last frame when the run ends\n"
        "  --verbose          in a window, print the log here too (it always goes to "
        "DATA-DIR/blockgame.log;\n"
        "                     headless runs print it)\n"
        "  --size WxH         the frame in pixels (default: " +
        std::to_string(int(DESIGN_SIZE.width)) + "x" + std::to_string(int(DESIGN_SIZE.height)) +
        " headless, 90% of the display)\n"
        "  --record FILE      write what is played as a script that replays it (--script FILE)\n"
        "  --marks FD         write \"drawn SCENE FRAME\" to file descriptor FD as each screen is first\n"
        "                     drawn (headless draws those frames too): start-up timing\n"
        "  --bot N            headless: a bot plays N whole games from launch and prints its figures\n"
        "  --mode MODE        the bot's mode: classic (default) or move\n"
        "  --skip-tutorial    store both tutorials as finished before launch\n"
        "  --journal FILE     the bot appends a line before each saved game and each key write\n"
        "  --scene NAME       what to start (default: " +
        std::string(DEFAULT_SCENE) + "):\n";
    for (const SceneEntry& entry : sceneTable())
        text += "                       " + std::string(entry.name) + ": " + entry.summary + "\n";
    return text;
}

ParsedOptions parseOptions(const std::vector<std::string>& args) {
    ParsedOptions result;
    Options& o = result.options;
    bool modeGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string flag = args[i];
        std::optional<std::string> inlineValue;
        if (auto eq = flag.find('='); flag.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = flag.substr(eq + 1);
            flag.resize(eq);
        }
        auto value = [&](std::string& out) {
            if (inlineValue) {
                out = *inlineValue;
            } else if (i + 1 < args.size()) {
                out = args[++i];
            } else {
                result.error = flag + " needs a value";
                return false;
            }
            if (out.empty()) result.error = flag + " needs a value";
            return !out.empty();
        };
        auto bad = [&](const std::string& v) {
            result.error = "bad value for " + flag + ": " + v;
            return result;
        };
        std::string v;
        if (flag == "--headless" && !inlineValue) {
            o.headless = true;
        } else if (flag == "--scene") {
            if (!value(o.scene)) return result;
            if (!isSceneName(o.scene)) {
                result.error = "unknown scene " + o.scene + " (one of: " + sceneNames() + ")";
                return result;
            }
        } else if ((flag == "--help" || flag == "-h") && !inlineValue) {
            o.help = true;
        } else if (flag == "--verbose" && !inlineValue) {
            o.verbose = true;
        } else if (flag == "--script") {
            if (!value(o.script)) return result;
        } else if (flag == "--data-dir") {
            if (!value(o.dataDir)) return result;
        } else if (flag == "--res-dir") {
            if (!value(o.resDir)) return result;
        } else if (flag == "--record") {
            if (!value(o.record)) return result;
        } else if (flag == "--screenshot") {
            if (!value(o.screenshot)) return result;
        } else if (flag == "--seed") {
            std::uint32_t seed = 0;
            if (!value(v)) return result;
            if (!parseInteger(v, seed)) return bad(v);
            o.seed = seed;
        } else if (flag == "--frames") {
            long frames = 0;
            if (!value(v)) return result;
            if (!parseInteger(v, frames) || frames < 0) return bad(v);
            o.frames = frames;
        } else if (flag == "--marks") {
            int fd = 0;
            if (!value(v)) return result;
            if (!parseInteger(v, fd) || fd < 0) return bad(v);
            o.marks = fd;
        } else if (flag == "--size") {
            pf::Size size;
            if (!value(v)) return result;
            if (!parseFrameSize(v, size)) return bad(v);
            o.size = size;
        } else if (flag == "--bot") {
            long games = 0;
            if (!value(v)) return result;
            if (!parseInteger(v, games) || games < 1) return bad(v);
            o.bot = games;
        } else if (flag == "--mode") {
            if (!value(v)) return result;
            if (v != "classic" && v != "move") return bad(v);
            o.moveMode = v == "move";
            modeGiven = true;
        } else if (flag == "--skip-tutorial" && !inlineValue) {
            o.skipTutorial = true;
        } else if (flag == "--journal") {
            if (!value(o.journal)) return result;
        } else {
            result.error = "unknown option " + args[i];
            return result;
        }
    }
    if (!o.bot && (modeGiven || o.skipTutorial || !o.journal.empty()))
        result.error = "--mode, --skip-tutorial and --journal are the bot's (--bot N)";
    else if (o.bot && !o.headless)
        result.error = "--bot needs --headless";
    else if (o.bot && !o.script.empty())
        result.error = "--bot and --script cannot run together";
    return result;
}

std::string resolveDataDir(const Options& options, const EnvLookup& env) {
    if (!options.dataDir.empty()) return withSlash(options.dataDir);
    if (const char* d = env("BLOCKGAME_DATA_DIR"); d && *d) return withSlash(d);
    if (const char* xdg = env("XDG_DATA_HOME"); xdg && *xdg) return withSlash(xdg) + "blockgame/";
    const char* home = env("HOME");
    return withSlash(home && *home ? home : ".") + ".local/share/blockgame/";
}

std::string resolveResourceRoot(const Options& options, const EnvLookup& env, const std::string& exeDir) {
    if (!options.resDir.empty()) return rootOf(options.resDir);
    if (const char* r = env("BLOCKGAME_RES_DIR"); r && *r) return rootOf(r);
    const fs::path built(BLOCKGAME_BUILD_RES_DIR);
    if (isDir(built)) return withSlash(built.parent_path().string());
    if (!exeDir.empty()) {
        const fs::path installed = fs::path(exeDir) / ".." / "share" / "blockgame";
        if (isDir(installed / "res")) return withSlash(fs::weakly_canonical(installed).string());
    }
    return "";
}

std::string checkNamedValues(const Options& options, const EnvLookup& env) {
    std::string resDir = options.resDir, resFlag = "--res-dir";
    if (resDir.empty())
        if (const char* r = env("BLOCKGAME_RES_DIR"); r && *r) resDir = r, resFlag = "BLOCKGAME_RES_DIR";
    if (!resDir.empty()) {
        std::error_code ec;
        const fs::path res = fs::path(rootOf(resDir)) / "res";
        if (!fs::exists(resDir, ec)) return resFlag + " " + resDir + ": no such folder";
        if (!isDir(resDir)) return resFlag + " " + resDir + ": not a folder";
        if (!isDir(res))
            return resFlag + " " + resDir + ": no res/ folder there (pictures, sounds and layouts)";
        if (fs::is_empty(res, ec)) return resFlag + " " + resDir + ": its res/ folder is empty";
    }
    if (options.marks) {
        const int flags = ::fcntl(*options.marks, F_GETFL);
        if (flags < 0) return "--marks " + std::to_string(*options.marks) + ": no such open file descriptor";
        if ((flags & O_ACCMODE) == O_RDONLY)
            return "--marks " + std::to_string(*options.marks) + ": not open for writing";
    }
    if (!options.journal.empty()) {
        // Non-blocking, so a pipe with no reader is refused rather than waited on.
        const int fd =
            ::open(options.journal.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0) return "--journal " + options.journal + ": cannot write (" + std::strerror(errno) + ")";
        ::close(fd);
    }
    return "";
}

Settings resolveSettings(const Options& options, const EnvLookup& env, const std::string& exeDir) {
    return {resolveDataDir(options, env), resolveResourceRoot(options, env, exeDir)};
}

} // namespace desktop
