#include "shell/screen_flow.hpp"

#include "board/go_home.hpp"
#include "classic/game_scene.hpp"
#include "movemode/move_mode_screen.hpp"
#include "platform/base/context.hpp"
#include "platform/scene/director.hpp"
#include "shell/home_scene.hpp"

namespace screen_flow {
namespace {
// The move-mode button's way in when a test put another in place (none, even); the screen's own
// again after a reset.
struct MoveModeEntry {
    bool replaced = false;
    ModeEntry entry;
};
MoveModeEntry& moveMode() {
    return pf::Context::value<MoveModeEntry>(pf::Context::Stage::game);
}
} // namespace

ModeEntry classicEntry() {
    return [] { return prepareVisit(GameScene::getInstance(), false); };
}

void setMoveModeEntry(ModeEntry entry) {
    moveMode() = {true, std::move(entry)};
}

const ModeEntry& moveModeEntry() {
    static const ModeEntry own = [] { return prepareVisit(SpecialLevelGameScene::getInstance(), true); };
    return moveMode().replaced ? moveMode().entry : own;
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
