// Memory: the decoded size of every texture the loading screen preloads, and the peak resident
// memory of the game played from launch to home, classic, home and move mode beside a bare SDL
// program that shows one small picture the same way, both run as child processes here: headless
// (SDL's software renderer offscreen) and in a window on an X display of our own (Xvfb, Mesa's
// OpenGL). Not a Google benchmark: it prints its figures and ignores the benchmark flags bench/run
// passes; it exits non-zero when a figure could not be measured. `bench_memory --res-dir DIR`
// measures another resource build with this build's game.

#include "child_launch.hpp"
#include "platform/backend/null/null_renderer.hpp"
#include "preloaded_pictures.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <rapidjson/document.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The resource build measured: this build's, or another's given with --res-dir (to compare).
std::string RES_DIR = BLOCKGAME_BUILD_RES_DIR;
std::string RES_ROOT = RES_DIR + "/..";
constexpr const char* SMALL_PICTURE = "res/csb/BG9/warning.png";

// Four bytes a pixel: what both of SDL's renderers keep of a texture.
double decodedMegabytes(bool print) {
    const std::vector<std::string> files = bench::preloadedPictures(RES_ROOT);
    double total = 0;
    for (const std::string& f : files) {
        int w = 0, h = 0;
        if (!pf::readImageSize(RES_ROOT + "/" + f, w, h)) {
            std::printf("  missing or unreadable: %s\n", f.c_str());
            continue;
        }
        const double mb = double(w) * h * 4 / 1e6;
        total += mb;
        if (print) std::printf("  %7.2f MB  %4d x %4d  %s\n", mb, w, h, f.c_str());
    }
    return total;
}

// Launch -> home -> a few moves of classic -> home (settings, home button) -> move mode, on a first
// start (no loading ad) past both tutorials; the dump shows the move-mode screen was reached.
constexpr const char* TRIP = "key isFinishGuide true\n"
                             "key isFinishGuide1New true\n"
                             "wait 2\n"
                             "tapnode btn_classic\n"
                             "wait 3.5\n"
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

// The trip beside bare_window (the start-up reference: SDL, SDL_image, a frame of the game's size
// offscreen or a window of the game's, one small picture drawn); false when either failed.
bool tripFigure(const std::string& how, const std::string& display) {
    const bool headless = display.empty();
    const std::string dir = bench::tempDir("blockgame-bench-trip");
    const std::string script = dir + "/trip.txt", dump = dir + "/move.json";
    {
        std::vector<char> text(std::string(TRIP).size() + dump.size() + 1);
        std::snprintf(text.data(), text.size(), TRIP, dump.c_str());
        std::ofstream(script) << text.data();
    }
    std::vector<std::string> a = {BLOCKGAME_EXE, "--script", script,   "--data-dir", dir + "/data",
                                  "--res-dir",   RES_DIR,    "--seed", "7"};
    if (headless) a.insert(a.begin() + 1, "--headless");
    const bench::Launch game = bench::launch(a, display, "");
    std::vector<std::string> b = {bench::siblingExe("bare_window"), "--picture",
                                  RES_ROOT + "/" + SMALL_PICTURE, "--marks", std::to_string(bench::MARK_FD)};
    if (headless)
        b.push_back("--headless");
    else
        b.insert(b.end(), {"--size", bench::VirtualDisplay::gameWindowSize()});
    const bench::Launch bare = bench::launch(b, display, "bare");
    std::ifstream in(dump);
    std::stringstream text;
    text << in.rdbuf();
    const bool moveMode = text.str().find("\"scene\": \"SpecialLevelGameScene\"") != std::string::npos;
    std::filesystem::remove_all(dir);
    if (!game.ok || !bare.ok || !moveMode) {
        std::printf("%s: %s; no memory figure\n", how.c_str(),
                    !game.ok   ? "the trip failed"
                    : !bare.ok ? "the bare program failed"
                               : "the trip did not reach the move-mode screen");
        return false;
    }
    std::printf("FIGURE peak RSS, launch -> home -> classic -> home -> move mode, %s: %.1f MB against %.1f "
                "MB (bare SDL program, one small picture), %.1f MB above it, goal at most %d MB above\n",
                how.c_str(), game.peakMb, bare.peakMb, game.peakMb - bare.peakMb, headless ? 50 : 60);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--res-dir") {
            RES_DIR = argv[i + 1];
            RES_ROOT = RES_DIR + "/..";
        }
    std::printf("Decoded textures the loading screen preloads (4 bytes a pixel):\n");
    const double textures = decodedMegabytes(true);
    std::printf("  %7.2f MB  in all\n", textures);
    std::printf("FIGURE decoded preloaded textures: %.1f MB (goal: far below 95 MB)\n", textures);
    std::fflush(stdout);
    bool ok = tripFigure("headless", "");
    bench::VirtualDisplay display;
    if (display.name().empty()) {
        std::printf("no Xvfb: the trip in a window is not measured\n");
        ok = false;
    } else {
        ok = tripFigure("in a window (Xvfb, Mesa's OpenGL)", display.name()) && ok;
    }
    return ok ? 0 : 1;
}
