/*
 * Maps scene names to functions that make an application, and holds the launch, pause and exit
 * steps desktop applications share. Making, checking and listing names all walk sceneTable(), so a
 * new row there is enough to add a scene. At launch the director is set up before start() is
 * called, and its result decides whether the launch succeeded.
 */
#include "desktop/app_factory.hpp"

#include "board/design_size.hpp"
#include "board/play_scene.hpp"
#include "desktop/classic_start.hpp"
#include "platform/base/audio.hpp"
#include "platform/scene/design_resolution.hpp"
#include "platform/scene/director.hpp"
#include "shell/game_application.hpp"

namespace desktop {

bool DesktopApplication::applicationDidFinishLaunching() {
    pf::Director& director = pf::Director::instance();
    // Only the fitting policy depends on the frame's shape; the design size itself stays the same
    // in every window.
    director.setDesignResolution(DESIGN_SIZE, pf::fitDesign(director.frameSize(), DESIGN_SIZE).policy);
    director.setAnimationInterval(pf::FRAME_INTERVAL);
    return start();
}

void DesktopApplication::applicationDidEnterBackground() {
    pf::Director::instance().stopAnimation();
    pf::Audio::pauseAll();
}

void DesktopApplication::applicationWillEnterForeground() {
    pf::Director::instance().startAnimation();
    pf::Audio::resumeAll();
}

void DesktopApplication::applicationWillTerminate() {
    PlayScene::savePendingGameOfRunningScene();
}

const std::vector<SceneEntry>& sceneTable() {
    // Built on the first call and kept until exit, so the returned reference stays valid. The
    // lambdas capture nothing, which lets them convert to the plain function pointer in
    // SceneEntry.
    static const std::vector<SceneEntry> table = {
        {"app", "the game from launch: the loading screen, then the home screen",
         []() -> std::unique_ptr<pf::Application> { return std::make_unique<GameApplication>(); }},
        {"classic", "the classic play screen straight away, sheets loaded as at start-up",
         []() -> std::unique_ptr<pf::Application> { return std::make_unique<ClassicStartApplication>(); }},
        {"move", "the move-mode play screen straight away, sheets loaded as at start-up",
         []() -> std::unique_ptr<pf::Application> { return std::make_unique<MoveStartApplication>(); }},
    };
    return table;
}

std::unique_ptr<pf::Application> makeApplication(const std::string& scene) {
    for (const SceneEntry& entry : sceneTable())
        if (scene == entry.name) return entry.make();
    return nullptr;
}

bool isSceneName(const std::string& scene) {
    for (const SceneEntry& entry : sceneTable())
        if (scene == entry.name) return true;
    return false;
}

std::string sceneNames() {
    std::string names;
    // names is empty only before the first row, so no comma leads the list.
    for (const SceneEntry& entry : sceneTable())
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

} // namespace desktop
