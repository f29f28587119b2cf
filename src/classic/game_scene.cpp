#include "classic/game_scene.hpp"

#include "board/keys.hpp"
#include "bridge/bridge.hpp"

GameScene* GameScene::getInstance() {
    static std::shared_ptr<GameScene> instance = create(); // never released while the process runs
    return instance.get();
}

std::shared_ptr<GameScene> GameScene::create() {
    auto scene = std::make_shared<GameScene>();
    return scene->createScreen() ? scene : nullptr;
}

GameScene::GameScene() : PlayScene(ModeProfile::classic()) {}

void GameScene::initWithLevel(int newLevel) {
    level = newLevel;
    beginVisit(level);
}

void GameScene::reportLevelFailed() {
    failLevel(level);
}

// The rotate stock comes back whole and the refill is offered again.
void GameScene::resetBoosters() {
    keys::set(keys::curUseCount, 0);
    keys::set(keys::refreshBtnCount, ROTATIONS_PER_GAME);
    keys::set(keys::curRewardRefreshCount, 0);
}
