#pragma once
// The applications `blockgame --scene NAME` can start: each new screen (home, loading, the
// move-mode board) plugs in with its name in sceneList() and its line in makeApplication.

#include "desktop/scene_list.hpp"
#include "platform/scene/application.hpp"

#include <memory>
#include <string>
#include <vector>

namespace desktop {

// What every desktop start shares: the design resolution and frame interval are set once at
// launch, then start() builds the first screen; when the window is minimised or loses focus, and
// on return, the loop and the sound stop and resume together.
class DesktopApplication : public pf::Application {
public:
    bool applicationDidFinishLaunching() final;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

protected:
    // Builds and runs the first scene; false when it cannot start.
    virtual bool start() = 0;
};

// Null for a name sceneList() does not hold.
std::unique_ptr<pf::Application> makeApplication(const std::string& scene);

} // namespace desktop
