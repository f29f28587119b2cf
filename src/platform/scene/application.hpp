#pragma once
// The application object the program drives: told before the drawing surface exists, when
// launching has finished, when it goes to the background and comes back, and once before the
// program ends (the window closed, the script ended, SIGTERM or SIGINT).

#include "platform/base/geometry.hpp"

#include <memory>
#include <string>

namespace pf {

struct SurfaceAttributes {
    int red = 8, green = 8, blue = 8, alpha = 8, depth = 24, stencil = 8, samples = 0;
};

// The drawing surface the game sees: a name and its frame size in pixels.
struct View {
    std::string name;
    Size frameSize;
    SurfaceAttributes attributes;
};

class Application {
public:
    virtual ~Application() = default;
    virtual void initSurfaceAttributes() {}
    virtual bool applicationDidFinishLaunching() = 0;
    virtual void applicationDidEnterBackground() {}
    virtual void applicationWillEnterForeground() {}
    // The last word before the scenes, the caches and the store close: save what must survive.
    // Called once, on the game thread, with the running scene still in place.
    virtual void applicationWillTerminate() {}

    // The one installed application (the program's entry point sets it).
    static Application* current();
    static void install(std::unique_ptr<Application> app);
};

} // namespace pf
