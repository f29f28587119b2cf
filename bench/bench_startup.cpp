// Start-up and memory from launch, timed from outside as a player meets them: the real
// `blockgame` process beside a bare SDL program (bare_window) that loads one picture and presents
// one frame with the same renderer, run in turns in the same run, headless and, when Xvfb is
// installed, in a window on a display of our own.
//
// - process start to the first drawn frame of the loading screen (goal at most 1.3 x the bare);
// - process start to the first drawn frame of the home screen, less the frames the loading screen
//   waits by rule (its 0.1 s timer and the bar's 67 steps: paced at 1/60 s in the window, not
//   paced headless, so nothing is taken off there);
// - peak resident memory of launch -> home -> classic -> home -> move mode, beside the bare
//   program's;
// - what the loading screen's set-up costs in this process, group by group (its layout, sheets,
//   textures, sounds), with the game's own offscreen renderer and mixer: the preloads are all
//   made during set-up, before the screen is first shown, so they set the floor of the first frame.
//
// Not a Google benchmark: it prints its figures and ignores the flags bench/run passes, but for
// `--runs N` (launches of each program per figure, default 9).

#include "platform/backend/sdl/sdl_audio.hpp"
#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/files.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "shell/loading_scene.hpp"
#include "shell/startup_sheets.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <poll.h>
#include <rapidjson/document.h>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string RES_DIR = BLOCKGAME_BUILD_RES_DIR;
// The loading screen's own background: a picture of the whole screen, as the game's first frame has.
const std::string PICTURE = RES_DIR + "/csb/BG9/loading_bg.png";
constexpr int MARK_FD = 3;
constexpr double FRAME_S = 1.0 / 60;
constexpr double MARK_TIMEOUT_S = 60;

struct Mark {
    std::string scene;
    long frame = 0;
    double seconds = 0; // since the process was started
};

struct Launch {
    std::vector<Mark> marks;
    double peakMb = -1;
    bool ok = false;
};

std::string tempDir(const char* name) {
    std::string dir = (fs::temp_directory_path() / (std::string(name) + "-XXXXXX")).string();
    if (!mkdtemp(dir.data())) {
        std::perror("mkdtemp");
        std::exit(1);
    }
    return dir;
}

// The children's environment: ours with `display` (empty: none), reports to nowhere.
std::vector<std::string> childEnvironment(const std::string& display) {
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

// A pipe whose ends are closed at exec and lie above MARK_FD, so a dup2 onto MARK_FD is the
// child's only copy of the writing end.
bool markPipe(int fds[2]) {
    int raw[2];
    if (pipe2(raw, O_CLOEXEC) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        fds[i] = fcntl(raw[i], F_DUPFD_CLOEXEC, MARK_FD + 1);
        close(raw[i]);
    }
    return fds[0] >= 0 && fds[1] >= 0;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> p;
    for (std::string& s : strings)
        p.push_back(s.data());
    p.push_back(nullptr);
    return p;
}

// Starts `args` with a pipe on MARK_FD and its output thrown away; reads marks until `until` is
// seen (or the child ends), then stops it with SIGTERM. Empty `until`: waits for it to end.
Launch launch(std::vector<std::string> args, const std::string& display, const std::string& until) {
    Launch result;
    int fds[2];
    if (!markPipe(fds)) return result;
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

const Mark* markOf(const Launch& l, const std::string& scene) {
    for (const Mark& m : l.marks)
        if (m.scene == scene) return &m;
    return nullptr;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// A display of our own, so nothing on the machine's display is touched; torn down at the end.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (!markPipe(fds)) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], MARK_FD);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(MARK_FD),
                                         "-screen",   "0",          "1200x2000x24",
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
    const std::string& name() const { return name_; }

private:
    pid_t pid_ = -1;
    std::string name_;
};

std::string siblingExe(const char* name) {
    return (fs::read_symlink("/proc/self/exe").parent_path() / name).string();
}

// One way of running (headless or a window): start-up to the loading screen and to the home screen.
void startupFigures(const std::string& how, const std::string& display, int runs) {
    const bool headless = display.empty();
    const std::string data = tempDir("blockgame-bench-startup");
    auto game = [&] {
        std::vector<std::string> a = {
            BLOCKGAME_EXE,           "--data-dir", data, "--res-dir", RES_DIR, "--seed", "7", "--marks",
            std::to_string(MARK_FD), "--frames",   "600"};
        if (headless) a.insert(a.begin() + 1, "--headless");
        return launch(a, display, "HomeScene");
    };
    auto bare = [&] {
        std::vector<std::string> a = {siblingExe("bare_window"), "--picture", PICTURE, "--marks",
                                      std::to_string(MARK_FD)};
        if (headless) a.push_back("--headless");
        return launch(a, display, "bare");
    };
    // A first launch of each fills the file cache and leaves the data folder as a later launch finds it.
    if (!game().ok || !bare().ok) {
        std::printf("%s: a launch failed; no start-up figures\n", how.c_str());
        fs::remove_all(data);
        return;
    }
    std::vector<double> bareFirst, gameFirst, gameHome, gameHomeLess;
    for (int i = 0; i < runs; ++i) { // in turns, so the machine's load falls on both alike
        const Launch b = bare(), g = game();
        const Mark* first = markOf(g, "LoadingScene");
        const Mark* home = markOf(g, "HomeScene");
        if (!b.ok || !g.ok || b.marks.empty() || !first || !home) {
            std::printf("%s: launch %d failed\n", how.c_str(), i + 1);
            continue;
        }
        bareFirst.push_back(b.marks.front().seconds);
        gameFirst.push_back(first->seconds);
        gameHome.push_back(home->seconds);
        gameHomeLess.push_back(home->seconds - (headless ? 0 : double(home->frame - first->frame) * FRAME_S));
    }
    fs::remove_all(data);
    if (bareFirst.empty()) return;
    const double b = median(bareFirst) * 1e3, f = median(gameFirst) * 1e3;
    std::printf("FIGURE start-up to the loading screen's first frame, %s: %.1f ms against %.1f ms (bare SDL "
                "program, one picture, same renderer), ratio %.2f, goal at most 1.3 (median of %zu)\n",
                how.c_str(), f, b, f / b, gameFirst.size());
    const double h = median(gameHome) * 1e3, hl = median(gameHomeLess) * 1e3;
    if (headless)
        std::printf("FIGURE start-up to the home screen's first frame, %s (its frames unpaced): %.1f ms "
                    "against %.1f ms (bare), ratio %.2f\n",
                    how.c_str(), h, b, h / b);
    else
        std::printf(
            "FIGURE start-up to the home screen's first frame, %s: %.1f ms, less the frames the loading "
            "screen waits by rule (paced at 1/60 s): %.1f ms against %.1f ms (bare), ratio %.2f\n",
            how.c_str(), h, hl, b, hl / b);
}

// Launch -> home -> a few moves of classic -> home (settings, home button) -> move mode.
constexpr const char* TRIP = "key isFinishGuide true\n" // the games proper, past their tutorials
                             "key isFinishGuide1New true\n"
                             "wait 2\n"
                             "tapnode btn_classic\n"
                             "wait 3.5\n"
                             "tapnode ad_close\n" // the loading ad, on the first play screen
                             "dragpiece 0 3 3\nwait 1\n"
                             "dragpiece 1 6 1\nwait 1\n"
                             "dragpiece 2 1 6\nwait 1\n"
                             "tapnode btn_pause\n"
                             "wait 0.6\n"
                             "tapnode btn_home\n"
                             "wait 1.5\n"
                             "tapnode btn_crazymove\n"
                             "wait 1.5\n"
                             "dump %s\n"
                             "wait 3\n"
                             "quit\n";

void memoryFigure(const std::string& how, const std::string& display) {
    const bool headless = display.empty();
    const std::string dir = tempDir("blockgame-bench-trip");
    const std::string script = dir + "/trip.txt", dump = dir + "/move.json";
    {
        std::vector<char> text(std::string(TRIP).size() + dump.size() + 1);
        std::snprintf(text.data(), text.size(), TRIP, dump.c_str());
        std::ofstream(script) << text.data();
    }
    std::vector<std::string> a = {BLOCKGAME_EXE, "--script", script,   "--data-dir", dir + "/data",
                                  "--res-dir",   RES_DIR,    "--seed", "7"};
    if (headless) a.insert(a.begin() + 1, "--headless");
    const Launch g = launch(a, display, "");
    std::vector<std::string> b = {siblingExe("bare_window"), "--picture", RES_DIR + "/csb/BG9/warning.png",
                                  "--marks", std::to_string(MARK_FD)};
    if (headless) b.push_back("--headless");
    const Launch bare = launch(b, display, "bare");
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    const bool moveMode = text.str().find("\"scene\": \"SpecialLevelGameScene\"") != std::string::npos;
    fs::remove_all(dir);
    if (!g.ok || !bare.ok) {
        std::printf("%s: the trip or the bare program failed; no memory figure\n", how.c_str());
        return;
    }
    std::printf(
        "FIGURE peak RSS of launch -> home -> classic -> home -> %s, %s: %.1f MB against %.1f MB (bare "
        "SDL program, one small picture), %.1f MB above it, goal at most 60 MB above\n",
        moveMode ? "move mode" : "move button (no move-mode screen in this build)", how.c_str(), g.peakMb,
        bare.peakMb, g.peakMb - bare.peakMb);
}

// Every picture the loading screen preloads: the sheets' textures (as each sheet names it), then the
// loose textures.
std::vector<std::string> preloadedPictures() {
    std::vector<std::string> files;
    for (const StartupSheet& sheet : STARTUP_SHEETS) {
        std::string texture = sheet.texture;
        if (texture.empty()) {
            std::ifstream in(RES_DIR + "/../" + sheet.sheet);
            std::stringstream text;
            text << in.rdbuf();
            rapidjson::Document doc;
            doc.Parse(text.str().c_str());
            if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("texture") ||
                !doc["texture"].IsString())
                continue;
            texture = doc["texture"].GetString();
            if (texture.find('/') == std::string::npos) {
                const std::string name = sheet.sheet;
                texture = name.substr(0, name.find_last_of('/') + 1) + texture;
            }
        }
        files.push_back(texture);
    }
    files.insert(files.end(), std::begin(LoadingScene::TEXTURES), std::end(LoadingScene::TEXTURES));
    return files;
}

// The preloaded pictures decoded alone (SDL_image, no texture made), on one thread and on several:
// what decoding them side by side during set-up would leave of the sheets' and textures' time.
void decodeFigure(int runs) {
    const std::vector<std::string> files = preloadedPictures();
    auto decode = [&](unsigned threads) {
        std::atomic<std::size_t> next{0};
        auto work = [&] {
            for (std::size_t i; (i = next++) < files.size();)
                if (SDL_Surface* s = IMG_Load((RES_DIR + "/../" + files[i]).c_str())) SDL_FreeSurface(s);
        };
        const Clock::time_point start = Clock::now();
        std::vector<std::thread> pool;
        for (unsigned t = 1; t < threads; ++t)
            pool.emplace_back(work);
        work();
        for (std::thread& t : pool)
            t.join();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    std::vector<double> one, several;
    for (int i = 0; i < runs; ++i) {
        one.push_back(decode(1));
        several.push_back(decode(threads));
    }
    std::printf("FIGURE decoding the %zu preloaded pictures alone: %.1f ms on one thread, %.1f ms on %u\n",
                files.size(), median(one), median(several), threads);
}

// The loading screen's set-up in this process, the way the game makes it, and each group of its
// preloads alone on emptied caches; medians of `runs`.
void setUpFigures(int runs) {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return;
    pf::Log::setEcho(false);
    std::string error;
    auto renderer = pf::SdlRenderer::createOffscreen({984, 1750}, error);
    auto audio = std::make_shared<pf::SdlAudio>();
    audio->open();
    pf::Audio::install(audio);
    pf::Director& director = pf::Director::instance();
    director.setRenderer(renderer);
    director.setFrameSize({984, 1750});
    director.setDesignResolution({984, 1750}, pf::ResolutionPolicy::FixedWidth);
    const std::string data = tempDir("blockgame-bench-setup");
    pf::Files::instance().setResourceRoot(RES_DIR + "/..");
    pf::Files::instance().setWritableDir(data + "/");

    auto emptied = [&] {
        pf::SpriteFrameCache::instance().clear();
        pf::TextureCache::instance().clear();
        audio->shutdown();
        audio->open();
    };
    auto timed = [&](auto&& work) {
        emptied();
        const Clock::time_point start = Clock::now();
        work();
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    };
    std::vector<double> whole, layout, sheets, textures, sounds;
    for (int i = 0; i < runs; ++i) {
        whole.push_back(timed([] { LoadingScene::create(); }));
        layout.push_back(timed([] { pf::Layout::load(LoadingScene::LAYOUT); }));
        sheets.push_back(timed([] {
            for (const StartupSheet& sheet : STARTUP_SHEETS)
                pf::SpriteFrameCache::instance().addSheet(sheet.sheet, sheet.texture);
        }));
        textures.push_back(timed([] {
            for (const char* t : LoadingScene::TEXTURES)
                pf::TextureCache::instance().get(t);
        }));
        sounds.push_back(timed([] {
            for (const char* sound : LoadingScene::SOUNDS)
                pf::Audio::preloadEffect(sound);
        }));
    }
    emptied();
    decodeFigure(runs);
    std::printf(
        "FIGURE the loading screen's set-up in process, headless: %.1f ms: its layout %.1f ms, the six "
        "sheets %.1f ms, the thirteen textures %.1f ms, the eight sounds %.1f ms (each alone, caches "
        "emptied)\n",
        median(whole), median(layout), median(sheets), median(textures), median(sounds));
    std::fflush(stdout);
    director.reset();
    director.setRenderer(nullptr);
    pf::Audio::install(nullptr);
    audio.reset();
    renderer.reset();
    pf::KeyValueStore::resetInstance();
    fs::remove_all(data);
    SDL_Quit();
}

} // namespace

int main(int argc, char** argv) {
    int runs = 9;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    std::printf("Start-up and memory, %d launches of each program in turns (medians):\n", runs);
    std::fflush(stdout);
    startupFigures("headless (SDL software renderer offscreen)", "", runs);
    memoryFigure("headless", "");
    {
        VirtualDisplay display;
        if (display.name().empty()) {
            std::printf("no Xvfb: no figures in a window\n");
        } else {
            startupFigures("in a window (Xvfb, SDL's OpenGL renderer)", display.name(), runs);
            memoryFigure("in a window (Xvfb)", display.name());
        }
    }
    setUpFigures(runs); // last: it sets SDL's drivers in this process's environment
    return 0;
}
