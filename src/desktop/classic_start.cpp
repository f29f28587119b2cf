#include "desktop/classic_start.hpp"

#include "classic/game_scene.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "shell/screen_flow.hpp"
#include "shell/startup_sheets.hpp"

#include <string>

namespace desktop {
void loadStartupSheets() {
    auto& cache = pf::SpriteFrameCache::instance();
    for (const StartupSheet& s : STARTUP_SHEETS)
        if (!cache.addSheet(s.sheet, s.texture))
            pf::Log::error(std::string("start-up sheet missing: ") + s.sheet);
}

bool ClassicStartApplication::start() {
    loadStartupSheets();
    screen_flow::install(); // the play screen's way home

    // The one instance the rest of the game (callbacks, popups) reaches through getInstance().
    GameScene* scene = GameScene::getInstance();
    if (!scene) return false;
    scene->initWithLevel(LEVEL); // deals the first tray too
    pf::Director::instance().runWithScene(std::static_pointer_cast<pf::Scene>(scene->sharedFromThis()));
    return true;
}

bool MoveStartApplication::start() {
    loadStartupSheets();
    screen_flow::install();
    pf::ScenePtr scene = screen_flow::moveModeEntry() ? screen_flow::moveModeEntry()() : nullptr;
    if (!scene) return false;
    pf::Director::instance().runWithScene(scene);
    return true;
}

} // namespace desktop
