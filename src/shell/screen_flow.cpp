/*
 * Swaps screens through replaceRunning, which ignores null, so a play or home screen that cannot
 * be built leaves the running one in place.
 */
#include "shell/screen_flow.hpp"

#include "board/go_home.hpp"
#include "classic/game_scene.hpp"
#include "movemode/move_mode_screen.hpp"
#include "platform/scene/director.hpp"
#include "shell/home_scene.hpp"

namespace screen_flow {
namespace {
ModeEntry& moveMode() {
    // Made on first use, so it exists whichever accessor is called first; the play screen itself
    // is fetched only when the entry runs.
    static ModeEntry entry = [] { return prepareVisit(SpecialLevelGameScene::getInstance(), true); };
    return entry;
}
} // namespace

ModeEntry classicEntry() {
    return [] { return prepareVisit(GameScene::getInstance(), false); };
}

void setMoveModeEntry(ModeEntry entry) {
    moveMode() = std::move(entry);
}

const ModeEntry& moveModeEntry() {
    return moveMode();
}

void replaceRunning(const pf::ScenePtr& next) {
    if (next) pf::Director::instance().runWithScene(next);
}

void goHome() {
    auto home = HomeScene::create();
    if (!home) return;
    // Set before the swap, because onShown reads the mark.
    home->setShowBanner(true);
    replaceRunning(home);
}

void install() {
    GoHome::install(goHome);
}

} // namespace screen_flow
