// Start-up from launch, timed from outside as a player meets it: the real `blockgame` process
// beside a bare SDL program (bare_window) that loads one picture and presents one frame with the
// same renderer in a window of the same size, run in turns in the same run, headless and in a window
// on an X display of our own (Xvfb).
//
// - process start to the first drawn frame of the loading screen (goal at most 1.3 x the bare);
// - process start to the first drawn frame of the home screen, less the frames the loading screen
//   waits by rule (its 0.1 s timer and the bar's 67 steps: paced at 1/60 s in the window, not
//   paced headless, so nothing is taken off there);
// - what the loading screen's set-up costs in this process (its layout: all that comes before its
//   first frame), and what its steps load afterwards, group by group (sheets, textures, sounds),
//   with the game's own offscreen renderer and mixer.
//
// Not a Google benchmark: it prints its figures and ignores the flags bench/run passes, but for
// `--runs N` (launches of each program per figure, default 9; 1 in the quick pass). It exits
// non-zero when a figure could not be measured.

#include "child_launch.hpp"
#include "platform/backend/sdl/sdl_audio.hpp"
#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/files.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "preloaded_pictures.hpp"
#include "quick.hpp"
#include "shell/loading_scene.hpp"
#include "shell/startup_sheets.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <rapidjson/document.h>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using bench::launch;
using bench::Launch;
using bench::MARK_FD;
using bench::median;
using bench::siblingExe;
using bench::tempDir;

const std::string RES_DIR = BLOCKGAME_BUILD_RES_DIR;
// The loading screen's own background: a picture of the whole screen, as the game's first frame has.
const std::string PICTURE = RES_DIR + "/csb/BG9/loading_bg.png";
constexpr double FRAME_S = 1.0 / 60;

// One way of running (headless or a window): start-up to the loading screen and to the home screen.
bool startupFigures(const std::string& how, const std::string& display, int runs) {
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
        if (headless)
            a.push_back("--headless");
        else
            a.insert(a.end(), {"--size", bench::VirtualDisplay::gameWindowSize()});
        return launch(a, display, "bare");
    };
    // A first launch of each fills the file cache and leaves the data folder as a later launch finds it.
    if (!game().ok || !bare().ok) {
        std::printf("%s: a launch failed; no start-up figures\n", how.c_str());
        fs::remove_all(data);
        return false;
    }
    std::vector<double> bareFirst, gameFirst, gameHome, gameHomeLess;
    for (int i = 0; i < runs; ++i) { // in turns, so the machine's load falls on both alike
        const Launch b = bare(), g = game();
        const bench::Mark* first = g.markOf("LoadingScene");
        const bench::Mark* home = g.markOf("HomeScene");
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
    if (bareFirst.empty()) return false;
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
    return true;
}

// The preloaded pictures decoded alone (SDL_image, no texture made), on one thread and on several:
// what decoding them side by side during set-up would leave of the sheets' and textures' time.
void decodeFigure(int runs) {
    const std::vector<std::string> files = bench::preloadedPictures(RES_DIR + "/..");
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
        "FIGURE the loading screen's set-up in process, headless: %.1f ms (its layout alone %.1f ms); "
        "loaded over its steps after the first frame: the six sheets %.1f ms, the thirteen textures "
        "%.1f ms, the eight sounds %.1f ms (each alone, caches emptied)\n",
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
    int runs = bench::fullOrQuick(9, 1);
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--runs") runs = std::max(1, std::atoi(argv[i + 1]));
    std::printf("Start-up, %d launches of each program in turns (medians):\n", runs);
    std::fflush(stdout);
    bool ok = startupFigures("headless (SDL software renderer offscreen)", "", runs);
    {
        bench::VirtualDisplay display;
        if (display.name().empty()) {
            std::printf("no Xvfb: no figures in a window\n");
            ok = false;
        } else {
            ok = startupFigures("in a window (Xvfb, SDL's OpenGL renderer)", display.name(), runs) && ok;
        }
    }
    setUpFigures(runs); // last: it sets SDL's drivers in this process's environment
    return ok ? 0 : 1;
}
