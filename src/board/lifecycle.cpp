// A visit to the play screen: restart() resumes the saved game, starts the tutorial or deals a new
// game; appearing starts the per-frame step, leaving cancels every timer and drops the board (the
// game lives on in its file). The saved game is written from the model; its file work is in
// saved_game.cpp.

#include "board/play_scene.hpp"
#include "board/saved_game.hpp"
#include "board/timer_keys.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/files.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/scene/director.hpp"
#include "telemetry/net_log_tool.hpp"

namespace {
using rules::TurnEvent;
} // namespace

void PlayScene::restart() {
    auto& sound = SoundManager::getInstance();
    sound.playBackgroundMusic(profile_.music.c_str());
    sound.playEffect("res/sound/restart.mp3");
    onGameBegins();
    idleTime_ = 0;
    // The board these would act on is gone.
    for (const char* key : {timers::SAVE, timers::GAME_OVER_CHECK, timers::RESUME_CHECK, timers::LONG_PRESS})
        unschedule(key);
    checkOwed_ = false;
    clearBoardAndTray();
    removePointingHand();
    turn_.on(TurnEvent::Start);
    rotateDragStarted_ = false;
    guideStep_ = 0;
    paused_ = false;
    refillCount_ = 0;
    usableColors_ = {UBlock::LOOK_TRAY};

    loadCounters();

    const std::string path = savedGamePath();
    savedgame::settle(path);
    // A store that lost its values (unreadable, replaced) reads "isNewGame" as its default; a
    // saved game beside it is still the player's game, and must not be dealt over.
    const bool storeLost = !pf::KeyValueStore::instance().has(profile_.keys.newGame.name);
    if ((!isNewGame_ || storeLost) && savedgame::stored(path)) {
        startedAs_ = Start::Resumed;
        resumeGame();
    } else if (tutorialDue()) {
        startedAs_ = Start::Tutorial;
        startTutorial();
    } else {
        startedAs_ = Start::New;
        startNewGame();
    }
    afterRestart();
}

void PlayScene::loadCounters() {
    const keys::ModeKeys& k = profile_.keys;
    score_ = keys::get(k.score);
    bestScore_ = keys::get(k.best);
    isNewGame_ = keys::get(k.newGame);
    reviveCount_ = keys::get(k.revives);
    shownNewBest_ = keys::get(k.shownNewBest);
    gameCount_ = keys::get(k.gameCount);
    reportedGame_ = keys::get(k.reportedGame);
    showScoreLabels(score_, bestScore_);
    rollStart_ = score_;

    if (reportedGame_ != gameCount_) {
        reportedGame_ = gameCount_;
        keys::set(k.reportedGame, reportedGame_);
        if (profile_.reportsGames) NetLogTool::getInstance().levelRetention(gameCount_);
    }
}

void PlayScene::startNewGame() {
    noviceGuide_ = false;
    flushPreBlocks(false, false);
    keys::set(profile_.keys.newGame, false);
    isNewGame_ = false;
    saveGameData();
}

void PlayScene::resumeGame() {
    noviceGuide_ = false;
    readGameData(savedGamePath());
    // A file that held no tray (damaged, or cut by hand) would leave nothing to play.
    if (trayEmpty()) {
        refillTray();
        saveGameData();
    }
    scheduleOnce(
        [this] {
            if (holdBlock()) { // the check waits for the piece to be let go
                checkOwed_ = true;
                return;
            }
            checkGameOver();
        },
        tunables::CHECK_AFTER_DEAL_S, timers::RESUME_CHECK);
}

std::string PlayScene::savedGamePath() const {
    return pf::Files::instance().writableDir() + profile_.savedGameFile;
}

bool PlayScene::saveGameData() {
    savedgame::save(savedGamePath(), savedgame::fromModel(model()));
    return true;
}

void PlayScene::savePendingGame() {
    if (!isScheduled(timers::SAVE)) return;
    unschedule(timers::SAVE);
    saveGameData();
}

void PlayScene::savePendingGameOfRunningScene() {
    if (auto* play = dynamic_cast<PlayScene*>(pf::Director::instance().runningScene()))
        play->savePendingGame();
}

bool PlayScene::readGameData(const std::string& path) {
    const std::optional<savedgame::ReadResult> read = savedgame::load(path);
    if (!read) return false;
    for (const savedgame::Cell& c : read->game.boards)
        putBoardCell(c.row, c.column, c.color);
    for (const savedgame::Piece& p : read->game.blocks)
        flushPreblock(p.preIndex, p.indexBlock);
    return true;
}

void PlayScene::leaveGame() {
    checkOwed_ = false;
    rotateDragStarted_ = false;
    clearBoardAndTray();
    turn_.on(TurnEvent::Leave);
}
