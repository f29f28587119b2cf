// Memory: the decoded size of every texture the loading screen preloads, and the peak resident
// memory of `blockgame --headless --scene classic` beside a bare SDL program that shows one small
// picture the same way (SDL's software renderer offscreen), both run as child processes here.
// Not a Google benchmark: it prints its figures and ignores the benchmark flags bench/run passes.
// `bench_memory --res-dir DIR` measures another resource build with this build's game.

#include "platform/backend/null/null_renderer.hpp"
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

// The loose textures the loading screen adds to the texture cache.
constexpr const char* PRELOADED_TEXTURES[] = {
    "res/csb/BG9/9pat_mask.png",    "res/csb/BG9/9pat_pan_bg.png",  "res/csb/BG9/9pat_pan_bgd.png",
    "res/csb/BG9/9pat_pan_bot.png", "res/csb/BG9/9pat_pan_top.png", "res/csb/BG9/bg_homeplant.png",
    "res/csb/BG9/bg_light.png",     "res/csb/BG9/BG.png",           "res/csb/BG9/col_pan.png",
    "res/csb/BG9/loading_bg.png",   "res/csb/BG9/logo.png",         "res/csb/BG9/pan_9.png",
    "res/csb/BG9/warning.png"};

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
    files.insert(files.end(), std::begin(PRELOADED_TEXTURES), std::end(PRELOADED_TEXTURES));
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

// The reference: SDL, SDL_image, an offscreen frame of the game's size, one small picture drawn.
int barePicture() {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 984, 1750, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = target ? SDL_CreateSoftwareRenderer(target) : nullptr;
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
    SDL_FreeSurface(target);
    IMG_Quit();
    SDL_Quit();
    return 0;
}

// Peak resident memory of a child process in MB; negative when it failed.
double peakMegabytes(const std::vector<std::string>& args) {
    std::fflush(stdout); // else the child's freopen writes our buffered lines again
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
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

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--res-dir") {
            RES_DIR = argv[i + 1];
            RES_ROOT = RES_DIR + "/..";
        }
    if (argc > 1 && std::string(argv[1]) == "--bare-picture") return barePicture();

    std::printf("Decoded textures the loading screen preloads (4 bytes a pixel):\n");
    const double textures = decodedMegabytes(true);
    std::printf("  %7.2f MB  in all\n", textures);

    char self[4096];
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return 1;
    self[n] = 0;
    char dataDir[] = "/tmp/blockgame-bench-memory-XXXXXX";
    if (!mkdtemp(dataDir)) return 1;

    const double bare = peakMegabytes({self, "--bare-picture", "--res-dir", RES_DIR});
    const double game =
        peakMegabytes({BLOCKGAME_EXE, "--headless", "--scene", "classic", "--frames", std::to_string(FRAMES),
                       "--seed", "7", "--data-dir", dataDir, "--res-dir", RES_DIR});
    std::system((std::string("rm -rf ") + dataDir).c_str());
    if (bare < 0 || game < 0) {
        std::printf("a child run failed (bare %.1f, game %.1f)\n", bare, game);
        return 1;
    }
    std::printf("FIGURE decoded preloaded textures: %.1f MB (goal: far below 95 MB)\n", textures);
    std::printf("FIGURE peak RSS, headless classic: %.1f MB against %.1f MB (bare SDL, one small picture), "
                "%.1f MB above it, goal at most 60 MB above\n",
                game, bare, game - bare);
    return 0;
}
