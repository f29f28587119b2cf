#include "desktop/classic_start.hpp"

#include "classic/game_scene.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/design_resolution.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/sprite_frame.hpp"

#include <utility>

namespace desktop {
namespace {

constexpr pf::Size DESIGN{984, 1750};
constexpr const char* DEAL_KEY = "desktop_first_deal";

} // namespace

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

bool ClassicStartApplication::applicationDidFinishLaunching() {
    pf::Director& director = pf::Director::instance();
    director.setDesignResolution(DESIGN, pf::fitDesign(director.frameSize(), DESIGN).policy);
    director.setAnimationInterval(1.0 / 60);
    loadStartupSheets();

    // The one instance the rest of the game (callbacks, popups) reaches through getInstance().
    GameScene* scene = GameScene::getInstance();
    if (!scene) return false;
    scene->initWithLevel(LEVEL);
    // Deal once the screen has entered, unless entering dealt already.
    scene->scheduleOnce(
        [scene] {
            if (scene->trayEmpty()) scene->flushPreBlocks(true, false);
        },
        0, DEAL_KEY);
    director.runWithScene(std::static_pointer_cast<pf::Scene>(scene->sharedFromThis()));
    return true;
}

} // namespace desktop
