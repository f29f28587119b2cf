// Memory: the decoded size of every texture the loading screen preloads, and the peak resident
// memory of the game played from launch to home, classic, home and move mode beside a bare SDL
// program that shows one small picture the same way, both run as child processes here: headless
// (SDL's software renderer offscreen) and, when there is a display, in a window (the accelerated
// renderer). Not a Google benchmark: it prints its figures and ignores the benchmark flags
// bench/run passes. `bench_memory --res-dir DIR` measures another resource build with this
// build's game.

#include "platform/backend/null/null_renderer.hpp"
#include "shell/loading_scene.hpp"
#include "shell/startup_sheets.hpp"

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
constexpr int FRAMES = 60;

std::string sheetTexture(const StartupSheet& s) {
    if (*s.texture) return s.texture;
    std::ifstream in(RES_ROOT + "/" + s.sheet);
    std::stringstream text;
    text << in.rdbuf();
    rapidjson::Document doc;
    doc.Parse(text.str().c_str());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("texture") || !doc["texture"].IsString())
        return "";
    const std::string name = doc["texture"].GetString();
    if (name.find('/') != std::string::npos) return name;
    const std::string sheet = s.sheet;
    return sheet.substr(0, sheet.find_last_of('/') + 1) + name;
}

// Four bytes a pixel: what both of SDL's renderers keep of a texture.
double decodedMegabytes(bool print) {
    std::vector<std::string> files;
    for (const StartupSheet& s : STARTUP_SHEETS)
        files.push_back(sheetTexture(s));
    // The loose textures the loading screen adds to the texture cache: its own list, never a copy.
    files.insert(files.end(), std::begin(LoadingScene::TEXTURES), std::end(LoadingScene::TEXTURES));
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

// The trip measured, a returning player's (both tutorials done): the loading screen, home, the
// classic screen (its ad break and loading ad over), its settings popup's way home, then move mode
// (its button does nothing while that screen is not in the build).
constexpr const char* TRIP = "key isFinishGuide true\n"
                             "key isFinishGuide1New true\n"
                             "wait 3\n"
                             "tapnode btn_classic\n"
                             "wait 9\n"
                             "tapnode btn_pause\n"
                             "wait 1\n"
                             "tapnode btn_home\n"
                             "wait 5\n"
                             "tapnode btn_crazymove\n"
                             "wait 9\n"
                             "quit\n";

// The reference: SDL, SDL_image, a frame of the game's size (offscreen, or a window's), one small
// picture drawn.
int barePicture(bool windowed) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    SDL_Surface* target = nullptr;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    if (windowed) {
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
        window = SDL_CreateWindow("bare", 0, 0, 492, 875, 0);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    } else {
        target = SDL_CreateRGBSurfaceWithFormat(0, 984, 1750, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
    }
    SDL_Surface* picture = IMG_Load((RES_ROOT + "/" + SMALL_PICTURE).c_str());
    SDL_Texture* texture = renderer && picture ? SDL_CreateTextureFromSurface(renderer, picture) : nullptr;
    if (!texture) return 1;
    SDL_FreeSurface(picture);
    for (int i = 0; i < FRAMES; ++i) {
        SDL_RenderClear(renderer);
        const SDL_Rect at{400 + i % 8, 800, 160, 160};
        SDL_RenderCopy(renderer, texture, nullptr, &at);
        SDL_RenderPresent(renderer);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    if (target) SDL_FreeSurface(target);
    if (window) SDL_DestroyWindow(window);
    IMG_Quit();
    SDL_Quit();
    return 0;
}

// Peak resident memory of a child process in MB; negative when it failed.
double peakMegabytes(const std::vector<std::string>& args, bool windowed) {
    std::fflush(stdout); // else the child's freopen writes our buffered lines again
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (!windowed) setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        setenv("BLOCKGAME_TELEMETRY_URL", "", 1);
        if (!freopen("/dev/null", "w", stdout) || !freopen("/dev/null", "w", stderr)) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return double(usage.ru_maxrss) / 1024; // kilobytes on Linux
}

struct Trip {
    double bare = -1, game = -1;
};

Trip measureTrip(const std::string& self, const std::string& dataRoot, bool windowed) {
    const std::string dataDir = dataRoot + (windowed ? "/window" : "/headless");
    const std::string script = dataRoot + "/trip.txt";
    std::system(("mkdir -p " + dataDir).c_str());
    std::ofstream(script) << TRIP;
    Trip trip;
    trip.bare =
        peakMegabytes({self, windowed ? "--bare-window" : "--bare-picture", "--res-dir", RES_DIR}, windowed);
    std::vector<std::string> game = {BLOCKGAME_EXE, "--script", script,      "--seed", "7",
                                     "--data-dir",  dataDir,    "--res-dir", RES_DIR};
    if (windowed) {
        game.insert(game.end(), {"--frames", "1"});
    } else {
        game.insert(game.begin() + 1, "--headless");
    }
    trip.game = peakMegabytes(game, windowed);
    return trip;
}

void printTrip(const char* where, const Trip& trip) {
    if (trip.bare < 0 || trip.game < 0) {
        std::printf("%s: a child run failed (bare %.1f, game %.1f)\n", where, trip.bare, trip.game);
        return;
    }
    std::printf(
        "FIGURE peak RSS, launch -> home -> classic -> home -> move mode, %s: %.1f MB against %.1f MB "
        "(bare SDL, one small picture), %.1f MB above it, goal at most 60 MB above\n",
        where, trip.game, trip.bare, trip.game - trip.bare);
}

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--res-dir") {
            RES_DIR = argv[i + 1];
            RES_ROOT = RES_DIR + "/..";
        }
    if (argc > 1 && std::string(argv[1]) == "--bare-picture") return barePicture(false);
    if (argc > 1 && std::string(argv[1]) == "--bare-window") return barePicture(true);

    std::printf("Decoded textures the loading screen preloads (4 bytes a pixel):\n");
    const double textures = decodedMegabytes(true);
    std::printf("  %7.2f MB  in all\n", textures);

    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    char dataDir[] = "/tmp/blockgame-bench-memory-XXXXXX";
    if (!mkdtemp(dataDir)) return 1;

    const Trip headless = measureTrip(self, dataDir, false);
    const bool display = std::getenv("DISPLAY") && *std::getenv("DISPLAY");
    const Trip window = display ? measureTrip(self, dataDir, true) : Trip{};
    std::system((std::string("rm -rf ") + dataDir).c_str());
    std::printf("FIGURE decoded preloaded textures: %.1f MB (goal: far below 95 MB)\n", textures);
    printTrip("headless", headless);
    if (display)
        printTrip("in the window", window);
    else
        std::printf("no display: the trip in the window is not measured (run under xvfb-run)\n");
    return headless.bare < 0 || headless.game < 0 || (display && (window.bare < 0 || window.game < 0));
}
