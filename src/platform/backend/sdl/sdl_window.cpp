#include "platform/backend/sdl/sdl_window.hpp"

#include "platform/base/log.hpp"
#include "platform/scene/application.hpp"
#include "platform/scene/director.hpp"

#include <algorithm>
#include <cmath>

namespace pf {

Size defaultWindowSize(Size usable, Size design) {
    const float ratio = design.width / design.height;
    float h = std::floor(usable.height * WINDOW_SHARE_OF_DISPLAY);
    float w = std::round(h * ratio);
    const float maxW = std::floor(usable.width * WINDOW_SHARE_OF_DISPLAY);
    if (w > maxW) {
        w = maxW;
        h = std::round(w / ratio);
    }
    return {std::max(w, 1.0f), std::max(h, 1.0f)};
}

// ---- the window ------------------------------------------------------------------------------

std::unique_ptr<SdlWindow> SdlWindow::open(const std::string& title, Size design, std::string& error,
                                           Size points) {
    SDL_Rect usable{0, 0, int(design.width), int(design.height)};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    const Size size = points.width > 0 && points.height > 0
                          ? points
                          : defaultWindowSize({float(usable.w), float(usable.h)}, design);

    std::unique_ptr<SdlWindow> result(new SdlWindow());
    result->window_ =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(size.width),
                         int(size.height), SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!result->window_) {
        error = std::string("cannot open a window: ") + SDL_GetError();
        return nullptr;
    }
    result->renderer_ = SdlRenderer::createForWindow(result->window_, error);
    if (!result->renderer_) return nullptr;
    Log::write("renderer: " + result->renderer_->driverName());
    return result;
}

SdlWindow::~SdlWindow() {
    renderer_.reset();
    if (window_) SDL_DestroyWindow(window_);
}

Size SdlWindow::pointSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {float(w), float(h)};
}

Size SdlWindow::pixelSize() const {
    return renderer_ ? renderer_->outputSize() : pointSize();
}

// ---- events ----------------------------------------------------------------------------------

Vec2 SdlInput::mouseToWorld(int x, int y) const {
    const WindowGeometry g = geometry_();
    const float sx = g.points.width > 0 ? g.pixels.width / g.points.width : 1;
    const float sy = g.points.height > 0 ? g.pixels.height / g.points.height : 1;
    return Director::instance().pixelToWorld({float(x) * sx, float(y) * sy});
}

Vec2 SdlInput::fingerToWorld(float x, float y) const {
    const WindowGeometry g = geometry_();
    return Director::instance().pixelToWorld({x * g.pixels.width, y * g.pixels.height});
}

int SdlInput::fingerId(SDL_FingerID finger, bool create) {
    if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
    if (!create) return -1;
    int id = 1; // the lowest one free
    while (std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
        ++id;
    fingers_[finger] = id;
    return id;
}

void SdlInput::enterBackground() {
    if (background_) return;
    background_ = true;
    mouseDown_ = false;
    fingers_.clear();
    Director::instance().touches().cancelAll();
    if (Application* app = Application::current()) app->applicationDidEnterBackground();
}

void SdlInput::enterForeground() {
    if (!background_) return;
    background_ = false;
    if (Application* app = Application::current()) app->applicationWillEnterForeground();
}

bool SdlInput::handle(const SDL_Event& event) {
    TouchDispatcher& touches = Director::instance().touches();
    switch (event.type) {
    case SDL_QUIT:
        return false;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
        mouseDown_ = true;
        touches.began(0, mouseToWorld(event.button.x, event.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
        touches.moved(0, mouseToWorld(event.motion.x, event.motion.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT || !mouseDown_)
            break;
        mouseDown_ = false;
        touches.ended(0, mouseToWorld(event.button.x, event.button.y));
        break;
    case SDL_FINGERDOWN:
        touches.began(fingerId(event.tfinger.fingerId, true),
                      fingerToWorld(event.tfinger.x, event.tfinger.y));
        break;
    case SDL_FINGERMOTION:
        if (int id = fingerId(event.tfinger.fingerId, false); id > 0)
            touches.moved(id, fingerToWorld(event.tfinger.x, event.tfinger.y));
        break;
    case SDL_FINGERUP:
        if (int id = fingerId(event.tfinger.fingerId, false); id > 0) {
            touches.ended(id, fingerToWorld(event.tfinger.x, event.tfinger.y));
            fingers_.erase(event.tfinger.fingerId);
        }
        break;
    case SDL_APP_WILLENTERBACKGROUND:
        enterBackground();
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        enterForeground();
        break;
    case SDL_RENDER_DEVICE_RESET:
        // A phone's GL context lost with the app in the background: drawn on again from scratch.
        if (!Director::instance().renderer().resetDevice())
            Log::error("the renderer could not be made again");
        break;
    case SDL_WINDOWEVENT:
        switch (event.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            applyFrameSize(geometry_().pixels);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            enterBackground();
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            enterForeground();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    return true;
}

} // namespace pf
