// A visit to the play screen: restart() resumes the saved game, starts the tutorial or deals a new
// game; showing the screen resets its effects and popups and starts the per-frame step, hiding it
// cancels every timer and drops the board (the game lives on in its file). The saved game is
// written from the model and read back through the writer.

#include "board/ad_break.hpp"
#include "board/play_scene.hpp"
#include "board/saved_game.hpp"
#include "board/timer_keys.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/file_writer.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "telemetry/net_log_tool.hpp"

namespace {
using rules::TurnEvent;
} // namespace

void PlayScene::onShown() {
    BaseScene::onShown();
    resetUI();
    unscheduleUpdate();
    scheduleUpdate();
    schedule([this](float dt) { showStar(dt); }, 8.0f, timers::SPARKLE, REPEAT_FOREVER, 8.0f);
}

void PlayScene::onHidden() {
    BaseScene::onHidden();
    unscheduleAllCallbacks(); // a pending save too: the file keeps the game as last saved
    leaveGame();
    while (pf::Node* dialog = getChildByName(adbreak::BACKGROUND_DIALOG_NAME))
        dialog->removeFromParent();
}

void PlayScene::resetUI() {
    if (pf::Node* layer = state_.layer()) layer->setVisible(true);
    if (root_.timeline) root_.timeline->play("in", false);
    panels_.hide();
    bindPopupTimelines();
}

void PlayScene::restart() {
    auto& sound = SoundManager::getInstance();
    sound.playBackgroundMusic(profile_.music.c_str());
    sound.playEffect("res/sound/restart.mp3");
    onGameBegins();
    game_ = {}; // a new game's values: no idle time, no step, no refill, the tray's first looks
    // The board these would act on is gone.
    for (const char* key : {timers::SAVE, timers::GAME_OVER_CHECK, timers::RESUME_CHECK, timers::LONG_PRESS})
        unschedule(key);
    clearBoardAndTray();
    removePointingHand();
    turn_.on(TurnEvent::Start); // not paused, no check owed, no press

    loadCounters();

    const std::string path = savedGamePath();
    // The last screen's saves land first: the file read below is the newest, and the temporary
    // file removed is not one the writer is filling.
    pf::FileWriter::instance().flush();
    pf::Files::removeFile(pf::Files::temporaryPath(path)); // left by a process killed mid-write
    if (!counters_.isNewGame && pf::Files::instance().exists(path)) {
        counters_.startedAs = Start::Resumed;
        resumeGame();
    } else if (tutorialDue()) {
        counters_.startedAs = Start::Tutorial;
        startTutorial();
    } else {
        counters_.startedAs = Start::New;
        startNewGame();
    }
    afterRestart();
}

void PlayScene::loadCounters() {
    const keys::ModeKeys& k = profile_.keys;
    counters_.isNewGame = keys::get(k.newGame);
    end_.setReviveCount(keys::get(k.revives));
    panels_.setShownNewBest(keys::get(k.shownNewBest));
    counters_.gameCount = keys::get(k.gameCount);
    counters_.reportedGame = keys::get(k.reportedGame);
    scores_.reset(keys::get(k.score), keys::get(k.best));

    if (counters_.reportedGame != counters_.gameCount) {
        counters_.reportedGame = counters_.gameCount;
        keys::set(k.reportedGame, counters_.reportedGame);
        if (profile_.reportsGames) NetLogTool::getInstance().levelRetention(counters_.gameCount);
    }
}

void PlayScene::startNewGame() {
    noviceGuide_ = false;
    flushPreBlocks(false, false);
    keys::set(profile_.keys.newGame, false);
    counters_.isNewGame = false;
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
    scheduleOnce([this] { checkGameOver(); }, tunables::CHECK_AFTER_DEAL_S, timers::RESUME_CHECK);
}

std::string PlayScene::savedGamePath() const {
    return pf::Files::instance().writableDir() + profile_.savedGameFile;
}

bool PlayScene::saveGameData() {
    const std::string path = savedGamePath();
    const std::string text = savedgame::toText(savedgame::fromModel(model()));
    // At most one save in flight: the previous one has landed before this one is announced, so a
    // run killed at any moment loses at most the save it announced last. Saves come far apart
    // next to a write's few milliseconds, so this rarely waits.
    pf::FileWriter::instance().flush();
    // Logged before the write, so a run killed mid-write can be checked against what it meant.
    pf::Log::write("saved game: " + savedgame::summary(text));
    // The fsyncs run on the writer's thread; a failure comes back here a frame or so later.
    pf::FileWriter::instance().write(path, text, [path](bool ok) {
        if (!ok) pf::Log::error("saved game: cannot write " + path);
    });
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
    const std::optional<savedgame::ReadResult> read = savedgame::readGameData(path);
    if (!read) return false;
    if (read->dropped > 0)
        pf::Log::printf("saved game: %d entries of %s left out", read->dropped, path.c_str());
    for (const savedgame::Cell& c : read->game.boards)
        putBoardCell(c.row, c.column, c.color);
    for (const savedgame::Piece& p : read->game.blocks)
        flushPreblock(p.preIndex, p.indexBlock);
    return true;
}

void PlayScene::leaveGame() {
    turn_.on(TurnEvent::Leave);
    clearBoardAndTray();
}
