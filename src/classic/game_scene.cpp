#include "classic/game_scene.hpp"

#include "board/keys.hpp"
#include "bridge/bridge.hpp"
#include "pieces/block_factory.hpp"
#include "platform/scene/layout.hpp"

GameScene* GameScene::getInstance() {
    static std::shared_ptr<GameScene> instance = create(); // never released while the process runs
    return instance.get();
}

std::shared_ptr<GameScene> GameScene::create() {
    auto scene = std::make_shared<GameScene>();
    if (!scene->setUp()) return nullptr;
    if (!scene->setupLayout(pf::Layout::loadWithTimeline(scene->profile().rootLayout))) return nullptr;
    scene->initListener();
    scene->listenForRewards();
    return scene;
}

GameScene::GameScene() : PlayScene(ModeProfile::classic()) {}

void GameScene::initWithLevel(int newLevel) {
    level = newLevel;
    boardSize = rules::kBoardSize;
    cellSize = tunables::CELL_PX;
    cellGap = tunables::CELL_GAP_PX;
    BlockFactory::getInstance().initWeightBlockGroup(level, boardSize);
    initBoardGeometry();
    restart();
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
