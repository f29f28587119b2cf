// The phone's entry: SDL's Android activity loads libgame.so and calls SDL_main on its own thread
// once the surface exists. It runs the launch the desktop program runs, on what the phone gives:
// the surface's size, its touches, the activity paused and resumed, its sound, the application's
// own storage and the resources packed in the application as assets. The host is the Java one,
// which JNI_OnLoad installed when the activity loaded the library (and this entry installs again
// when the activity comes back in a process that lives on: the end of a run lets every service go).
//
// Off a phone (the test that loads this library with dlopen) the writable directory comes from
// BLOCKGAME_DATA_DIR and the resource root from BLOCKGAME_RES_DIR.

#include "board/design_size.hpp"
#include "platform/backend/sdl/sdl_audio.hpp"
#include "platform/backend/sdl/sdl_system.hpp"
#include "platform/backend/sdl/sdl_window.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/base/open_url.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/director.hpp"
#include "shell/game_application.hpp"
#include "shell/launch.hpp"

#include <SDL.h>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#ifdef __ANDROID__
#include "bridge/jni_host_calls.hpp"

#include <android/log.h>
#endif

namespace {

constexpr const char* VIEW_NAME = "blockgame";
constexpr Uint32 BACKGROUND_WAIT_MS = 100; // asleep in the background until something happens

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The application's own storage on a phone; a setting (else SDL's per-user folder) elsewhere.
std::string writableDir() {
#ifdef __ANDROID__
    const char* internal = SDL_AndroidGetInternalStoragePath();
    return internal ? internal : "";
#else
    if (std::string dir = environment("BLOCKGAME_DATA_DIR"); !dir.empty()) return dir;
    char* pref = SDL_GetPrefPath("", "blockgame");
    const std::string dir = pref ? pref : ".";
    SDL_free(pref);
    return dir;
#endif
}

// On a phone relative names are the package's assets ("res/csb/MainScene.csb"): no root at all.
std::string resourceRoot() {
#ifdef __ANDROID__
    return "";
#else
    return environment("BLOCKGAME_RES_DIR");
#endif
}

void routeLog() {
#ifdef __ANDROID__
    // Nothing reads a phone's stderr: the lines go to the system log instead.
    pf::Log::setEcho(false);
    pf::Log::setSink([](std::string_view line) {
        __android_log_print(ANDROID_LOG_INFO, "blockgame", "%.*s", int(line.size()), line.data());
    });
#endif
}

void installJavaHost() {
#ifdef __ANDROID__
    if (dynamic_cast<bridge::JniHostCalls*>(&pf::HostCalls::current())) return; // JNI_OnLoad's, still there
    auto* env = static_cast<JNIEnv*>(SDL_AndroidGetJNIEnv());
    JavaVM* vm = nullptr;
    if (!env || env->GetJavaVM(&vm) != JNI_OK || !bridge::installJni(vm))
        pf::Log::error("no Java host: host calls yield nothing");
#endif
}

bool presentsWithVsync(pf::SdlWindow& window) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(window.renderer()->sdl(), &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC);
}

// Until the activity ends: the phone's events, fixed steps paced to real time, one picture a loop.
void runFrames(pf::SdlWindow& window, pf::SdlInput& input) {
    const bool vsync = presentsWithVsync(window);
    shell::FramePacer pacer;
    Uint64 last = SDL_GetPerformanceCounter();
    for (;;) {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_APP_TERMINATING || !input.handle(event)) return;
        const Uint64 now = SDL_GetPerformanceCounter();
        pacer.add(double(now - last) / double(SDL_GetPerformanceFrequency()));
        last = now;
        if (input.inBackground()) {
            pacer.drop();
            SDL_WaitEventTimeout(nullptr, BACKGROUND_WAIT_MS);
            continue;
        }
        while (pacer.stepOnce()) {
        }
        pf::Director::instance().draw(*window.renderer());
        window.renderer()->present();
        if (!vsync) SDL_Delay(Uint32(pacer.untilNext() * 1000));
    }
}

int runGame() {
    routeLog();
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "Portrait PortraitUpsideDown");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        pf::Log::error(std::string("the game cannot start: ") + SDL_GetError());
        return 1;
    }
    installJavaHost();
    pf::Files& files = pf::Files::instance();
    files.setResourceSource(pf::sdlResourceSource());
    files.setResourceRoot(resourceRoot());
    files.setWritableDir(writableDir());
    pf::Random::seed(std::random_device{}());
    pf::OpenUrl::setHandler(pf::sdlOpenUrl);

    auto audio = std::make_shared<pf::SdlAudio>();
    audio->open();
    pf::Audio::install(audio);

    int status = 1;
    std::string error;
    if (auto window = pf::SdlWindow::open(VIEW_NAME, DESIGN_SIZE, error)) {
        pf::Director::instance().setRenderer(window->renderer());
        pf::SdlWindow* shown = window.get();
        pf::SdlInput input([shown] { return pf::WindowGeometry{shown->pointSize(), shown->pixelSize()}; });
        if (shell::launchApplication(std::make_unique<GameApplication>(), window->pixelSize(), VIEW_NAME)) {
            runFrames(*window, input);
            status = 0;
        } else {
            pf::Log::error("the application did not start");
        }
        shell::closeApplication(); // before the window: the screens let their textures go first
    } else {
        pf::Log::error(error);
        shell::closeApplication();
    }
    audio.reset();
    SDL_Quit();
    return status;
}

} // namespace

// SDL's activity finds the entry by this name in the last library it loads.
extern "C" __attribute__((visibility("default"))) int SDL_main(int /*argc*/, char* /*argv*/[]) {
    return runGame();
}
