#pragma once
// The applications `blockgame --scene NAME` can start, in one table: the game from launch, and
// straight starts of single screens for tests and scripts.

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
    void applicationWillTerminate() override;

protected:
    // Builds and runs the first scene; false when it cannot start.
    virtual bool start() = 0;
};

struct SceneEntry {
    const char* name;    // what --scene takes
    const char* summary; // one line for --help
    std::unique_ptr<pf::Application> (*make)();
};

// The default first; names are unique.
const std::vector<SceneEntry>& sceneTable();
inline constexpr const char* DEFAULT_SCENE = "app";

// Null for a name the table does not hold.
std::unique_ptr<pf::Application> makeApplication(const std::string& scene);
bool isSceneName(const std::string& scene);
// "app, classic": for error messages.
std::string sceneNames();

} // namespace desktop
