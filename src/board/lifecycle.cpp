// A visit to the play screen: restart() resumes the saved game, starts the tutorial or deals a new
// game; showing the screen resets its effects and popups and starts the per-frame step, hiding it
// cancels every timer and drops the board (the game lives on in its file). The saved game is
// written from the model and read back through the writer; its file work is in saved_game.cpp.

#include "board/ad_break.hpp"
#include "board/play_scene.hpp"
#include "board/saved_game.hpp"
#include "board/timer_keys.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/files.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/scene/director.hpp"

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
    settings_.reset();
    end_.reset(profile_.gameOverLayout, [this] { realOver(); });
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
    state_.clear();
    removePointingHand();
    turn_.on(TurnEvent::Start); // not paused, no check owed, no press

    const keys::ModeKeys& k = profile_.keys;
    counters_.load(k, profile_.reportsGames);
    end_.setReviveCount(keys::get(k.revives));
    panels_.setShownNewBest(keys::get(k.shownNewBest));
    scores_.reset(keys::get(k.score), keys::get(k.best));

    const std::string path = savedGamePath();
    savedgame::settle(path);
    // A store that lost its values (unreadable, replaced) reads "isNewGame" as its default; a
    // saved game beside it is still the player's game, and must not be dealt over.
    const bool storeLost = !pf::KeyValueStore::instance().has(profile_.keys.newGame.name);
    if ((!counters_.isNewGame || storeLost) && savedgame::stored(path)) {
        counters_.startedAs = GameStart::Resumed;
        resumeGame();
    } else if (tutorialDue()) {
        counters_.startedAs = GameStart::Tutorial;
        startTutorial();
    } else {
        counters_.startedAs = GameStart::New;
        startNewGame();
    }
    afterRestart();
}

void PlayScene::startNewGame() {
    game_.noviceGuide = false;
    flushPreBlocks(false, false);
    keys::set(profile_.keys.newGame, false);
    counters_.isNewGame = false;
    saveGameData();
}

void PlayScene::resumeGame() {
    game_.noviceGuide = false;
    readGameData(savedGamePath());
    // A file that held no tray (damaged, or cut by hand) would leave nothing to play.
    if (model().trayEmpty()) {
        refillTray();
        saveGameData();
    }
    scheduleOnce([this] { checkGameOver(); }, tunables::CHECK_AFTER_DEAL_S, timers::RESUME_CHECK);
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
    turn_.on(TurnEvent::Leave);
    state_.clear();
}
