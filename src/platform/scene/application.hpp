#pragma once
// The application object the program drives: told before the drawing surface exists, when
// launching has finished, and when it goes to the background and comes back.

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

    // The one installed application (the program's entry point sets it).
    static Application* current();
    static void install(std::unique_ptr<Application> app);
};

} // namespace pf
