#pragma once
// The desktop window: created resizable at the design's shape, 90 % of the display
// high, with its accelerated renderer. SdlInput turns the window's events into what the platform
// understands: touches in world space (the mouse is finger 0), frame-size changes with the
// design-resolution rule applied again, the application's background / foreground steps, and a
// lost drawing device made again (the renderer reset).

#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/base/geometry.hpp"
#include "platform/scene/design_resolution.hpp"
#include "platform/scene/director.hpp" // applyFrameSize

#include <SDL.h>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace pf {

inline constexpr float WINDOW_SHARE_OF_DISPLAY = 0.9f;

// The default window size in screen points for a display area of `usable` points: the ratio of
// `design` at 90 % of the display height, narrowed to 90 % of its width on a display too narrow.
Size defaultWindowSize(Size usable, Size design);

class SdlWindow {
public:
    // The window and its renderer; null (and `error`) when SDL's video cannot make them.
    // With `points` the window takes that size instead (a browser's canvas, sized by its page).
    static std::unique_ptr<SdlWindow> open(const std::string& title, Size design, std::string& error,
                                           Size points = {});
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* sdl() const { return window_; }
    const std::shared_ptr<SdlRenderer>& renderer() const { return renderer_; }
    Size pointSize() const;                       // the window in screen points (mouse coordinates)
    Size pixelSize() const;                       // the drawable in pixels (the frame size)
    void destroyRenderer() { renderer_.reset(); } // before SDL_Quit, after the scenes are gone

private:
    SdlWindow() = default;
    SDL_Window* window_ = nullptr;
    std::shared_ptr<SdlRenderer> renderer_;
};

struct WindowGeometry {
    Size points; // what mouse coordinates are in
    Size pixels; // what the frame is in
};

class SdlInput {
public:
    using GeometrySource = std::function<WindowGeometry()>;
    explicit SdlInput(GeometrySource geometry) : geometry_(std::move(geometry)) {}

    // Handles one event; false when it asks the program to end.
    bool handle(const SDL_Event& event);
    bool inBackground() const { return background_; }

private:
    void enterBackground();
    void enterForeground();
    Vec2 mouseToWorld(int x, int y) const;
    Vec2 fingerToWorld(float x, float y) const;
    int fingerId(SDL_FingerID finger, bool create);

    GeometrySource geometry_;
    bool mouseDown_ = false;
    bool background_ = false;
    std::map<SDL_FingerID, int> fingers_; // SDL's finger ids -> ours (1, 2, ...; the mouse is 0)
};

} // namespace pf
