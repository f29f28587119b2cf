// The game in a browser tab: the page's canvas is the window, emscripten's main loop runs the
// frames, IndexedDB keeps the writable directory, and the page's JS host answers the host calls.

#include "board/design_size.hpp"
#include "platform/backend/sdl/sdl_audio.hpp"
#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/backend/sdl/sdl_window.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/clock.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/base/open_url.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/director.hpp"
#include "shell/game_application.hpp"
#include "shell/launch.hpp"
#include "web/web_host.hpp"
#include "web/web_page.hpp"

#include <SDL.h>
#include <algorithm>
#include <emscripten.h>
#include <emscripten/html5.h>
#include <memory>
#include <random>

namespace {

struct Tab {
    std::unique_ptr<pf::SdlWindow> window;
    std::unique_ptr<pf::SdlInput> input;
    std::shared_ptr<pf::SdlAudio> audio;
    std::shared_ptr<web::WebHost> host;
    double last = 0;
    shell::FramePacer pacer;
    bool hidden = false;
};
Tab* tab = nullptr;

// What the page's canvas measures in CSS pixels: the window is made that size and follows it.
pf::Size canvasPoints() {
    double w = 0, h = 0;
    emscripten_get_element_css_size("#canvas", &w, &h);
    return {float(std::max(1.0, w)), float(std::max(1.0, h))};
}

// A hidden tab gets no frames until it is shown again, so it goes to the background the moment it
// is hidden (SDL pushes the event from the page's visibilitychange): the time away counts from
// then, and a drag in progress is cancelled like a touch cancel.
int tabHidden(void*, SDL_Event* event) {
    if (event->type != SDL_WINDOWEVENT || event->window.event != SDL_WINDOWEVENT_HIDDEN || !tab ||
        !tab->input)
        return 0;
    SDL_Event app{};
    app.type = SDL_APP_WILLENTERBACKGROUND;
    tab->hidden = true;
    tab->input->handle(app);
    return 0;
}

// The browser's events, as the desktop's SdlInput understands them. Focus comes and goes with a
// click on the page's own chrome: only the tab hidden or shown is the background and foreground.
void pump() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_WINDOWEVENT) {
            const auto what = event.window.event;
            if (what == SDL_WINDOWEVENT_FOCUS_LOST || what == SDL_WINDOWEVENT_FOCUS_GAINED ||
                what == SDL_WINDOWEVENT_MINIMIZED || what == SDL_WINDOWEVENT_RESTORED)
                continue;
            if (what == SDL_WINDOWEVENT_HIDDEN) continue; // taken as it happened (tabHidden)
            if (what == SDL_WINDOWEVENT_SHOWN) {
                SDL_Event app{};
                app.type = SDL_APP_DIDENTERFOREGROUND;
                tab->hidden = false;
                tab->input->handle(app);
                continue;
            }
        }
        tab->input->handle(event);
    }
}

void frame() {
    pump();
    web::deliverHostCallbacks();
    const double now = emscripten_get_now() / 1000;
    const double passed = tab->last == 0 ? pf::FRAME_INTERVAL : now - tab->last;
    tab->last = now;
    if (tab->input->inBackground()) {
        tab->pacer.drop(); // time away is not made up
        return;
    }
    const double started = emscripten_get_now();
    tab->pacer.add(passed);
    while (tab->pacer.stepOnce()) {
    }
    if (!web::contextLost()) {
        pf::Director::instance().draw(*tab->window->renderer());
        tab->window->renderer()->present();
    }
    web::frameDrawn(emscripten_get_now() - started);
}

std::uint32_t pageSeed() {
    const long seed = web::pageNumber("seed", -1);
    return seed >= 0 ? std::uint32_t(seed) : std::random_device{}();
}

} // namespace

int main() {
    SDL_SetHint(SDL_HINT_EMSCRIPTEN_KEYBOARD_ELEMENT, "#canvas");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        web::showProblem(std::string("The game could not start: ") + SDL_GetError());
        return 1;
    }
    pf::Files::instance().setResourceRoot("/");
    pf::Files::instance().setWritableDir(web::WRITABLE_DIR);
    pf::Files::instance().setArrivalCheck(web::restArrived);
    const std::uint32_t seed = pageSeed();
    pf::Random::seed(seed);
    pf::Log::printf("seed %u", seed);
    pf::OpenUrl::setHandler(web::openInNewTab);

    static Tab state;
    tab = &state;
    // The loading screen's first frame needs neither the store nor the sound device: both open
    // once it is out (opening them first made it wait a third as long again).
    pf::Director::instance().holdUntilFirstFrame(true);
    state.audio = std::make_shared<pf::SdlAudio>();
    pf::Director::instance().afterFirstFrame([audio = state.audio] { audio->open(); });
    pf::Audio::install(state.audio);
    state.host = std::make_shared<web::WebHost>();
    pf::HostCalls::install(state.host);
    state.host->install();

    std::string error;
    state.window = pf::SdlWindow::open("blockgame", DESIGN_SIZE, error, canvasPoints());
    if (!state.window) {
        web::showProblem("This browser cannot draw the game (no WebGL): " + error);
        return 1;
    }
    pf::Director::instance().setRenderer(state.window->renderer());
    pf::SdlWindow* window = state.window.get();
    state.input = std::make_unique<pf::SdlInput>([window] {
        return pf::WindowGeometry{window->pointSize(), window->pixelSize()};
    });
    SDL_AddEventWatch(tabHidden, nullptr);

    if (!shell::launchApplication(std::make_unique<GameApplication>(), state.window->pixelSize(),
                                  "blockgame")) {
        web::showProblem("The game did not start.");
        return 1;
    }
    web::pageReady();
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
