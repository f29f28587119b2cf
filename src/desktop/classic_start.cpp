#include "desktop/classic_start.hpp"

#include "classic/game_scene.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/sprite_frame.hpp"

#include <utility>

namespace desktop {
void loadStartupSheets() {
    // {sheet, texture}: an empty texture means the one named inside the sheet.
    static const std::pair<const char*, const char*> sheets[] = {
        {"res/csb/cube.plist", ""},
        {"res/csb/item.plist", ""},
        {"res/csb/main.plist", ""},
        {"res/csb/popup.plist", ""},
        {"res/image/aniad_zarovel.plist", "res/image/aniad_zarovel.jpg"},
        {"res/image/aniad_zarovel_subsys.plist", "res/image/aniad_zarovel_subsys.jpg"},
    };
    auto& cache = pf::SpriteFrameCache::instance();
    for (const auto& [sheet, texture] : sheets)
        if (!cache.addSheet(sheet, texture)) pf::Log::error(std::string("start-up sheet missing: ") + sheet);
}

bool ClassicStartApplication::start() {
    loadStartupSheets();

    // The one instance the rest of the game (callbacks, popups) reaches through getInstance().
    GameScene* scene = GameScene::getInstance();
    if (!scene) return false;
    scene->initWithLevel(LEVEL); // deals the first tray too
    pf::Director::instance().runWithScene(std::static_pointer_cast<pf::Scene>(scene->sharedFromThis()));
    return true;
}

} // namespace desktop
