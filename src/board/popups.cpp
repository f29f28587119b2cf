// The screen's build order and the popups' new games: the settings popup's restart and the result
// panel's play again.
//
// Popups are layouts with a timeline: shown by playing "in", hidden when "out" ends. While a popup
// leaves, a second press of its buttons is refused (the settings popup's and the end of a game's
// own state).

#include "board/keys.hpp"
#include "board/play_scene.hpp"
#include "bridge/bridge.hpp"

bool PlayScene::initUI() {
    end_.buildPopups(root_.node, profile_.gameOverLayout, [this](bool watchAd) {
        if (watchAd)
            showRewarded(); // the revive when it is watched to the end
        else
            realOver();
    });
    if (!initBoardUI()) return false;
    buildModeUI();
    using rules::TurnEvent;
    settings_.build(
        root_.node, profile_.music,
        {.mayOpen = [this] { return turn_.can(TurnEvent::Pause) && !game_.noviceGuide && mayPause(); },
         .opened = [this] { turn_.on(TurnEvent::Pause); },
         .closed = [this] { turn_.on(TurnEvent::Resume); },
         .restart = [this] { restartFromSettings(); }});
    end_.buildButtons(
        this, [this] { playAgain(); }, [this] { return scores_.best(); });
    placePopups();
    return true;
}

void PlayScene::placePopups() {
    end_.place();
    settings_.place();
}

void PlayScene::restartFromSettings() {
    unschedule(adbreak::TIMER_KEY);
    while (pf::Node* dialog = getChildByName(adbreak::BACKGROUND_DIALOG_NAME))
        dialog->removeFromParent();
    resetBoosters();
    scores_.setScore(0);
    keys::set(profile_.keys.newGame, true);
    keys::set(profile_.keys.score, 0);
    end_.setReviveCount(0);
    keys::set(profile_.keys.revives, 0);
    restart();
    showBackgroundAd();
}
