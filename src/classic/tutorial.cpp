// The first game's tutorial: three guided placements from the middle slot, each on its own board,
// a pointing hand showing the move, then a full tray and the popup whose OK button starts the
// game proper from the board the tutorial left.
//
//   step 0 (guide0) --placement--> 1 (guide1) --placement--> 2 (guide2) --placement--> 3
//   3: 0.5 s + 1.7 s, no pick --> 4: tray dealt, popup shown, no pick --OK--> normal game

#include "board/keys.hpp"
#include "board/timer_keys.hpp"
#include "bridge/bridge.hpp"
#include "classic/classic_tunables.hpp"
#include "classic/game_scene.hpp"
#include "effects/sound_manager.hpp"
#include "platform/scene/button.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/layout.hpp"

namespace {
constexpr const char* GUIDE_BOARDS[] = {"res/guide/guide0.json", "res/guide/guide1.json",
                                        "res/guide/guide2.json"};
constexpr int AFTER_TUTORIAL_STEP = 4;

// A guided step's target cell: the hand points at it and the drop rectangle is the cell below.
struct StepTarget {
    int row, column;
};
constexpr StepTarget HAND_TARGETS[] = {{4, 3}, {4, 4}, {4, 4}};
constexpr StepTarget DROP_TARGETS[] = {{5, 3}, {5, 4}, {5, 4}};
} // namespace

bool GameScene::tutorialDue() const {
    return keys::get(profile().keys.gameCount) == 1 && !keys::get(profile().keys.finishGuide);
}

void GameScene::startTutorial() {
    setNoviceGuide(true);
    setGuideStep(0);
    readGameData(GUIDE_BOARDS[0]);
    flushTutorialTip();
}

std::optional<pf::Rect> GameScene::guideTarget() const {
    if (!noviceGuide() || guideStep() < 0 || guideStep() >= classic::GUIDED_STEPS) return std::nullopt;
    const StepTarget t = DROP_TARGETS[guideStep()];
    return cellRects()[t.row][t.column];
}

void GameScene::afterGuidedDrop() {
    if (guideStep() == classic::GUIDED_STEPS - 1 && rotateButton_) rotateButton_->setVisible(true);
    nextStep();
}

void GameScene::flushTutorialTip() {
    removePointingHand();
    if (!noviceGuide() || guideStep() < 0 || guideStep() >= classic::GUIDED_STEPS) return;
    const StepTarget t = HAND_TARGETS[guideStep()];
    showPointingHand(trayAnchors()[classic::GUIDE_SLOT], cellCenters()[t.row][t.column]);
    showBlocksTip1(); // the ghost where the piece goes
}

void GameScene::nextStep() {
    setGuideStep(guideStep() + 1);
    removePointingHand();
    scheduleOnce(
        [this] {
            for (int s = 0; s < TRAY_SLOTS; ++s)
                clearSlot(s);
            if (guideStep() < classic::GUIDED_STEPS) {
                readGameData(GUIDE_BOARDS[guideStep()]);
                flushTutorialTip();
                return;
            }
            scheduleOnce(
                [this] {
                    refillTray();
                    if (tutorialPopup_.node) {
                        tutorialPopup_.node->setVisible(true);
                        if (tutorialPopup_.timeline) tutorialPopup_.timeline->play("in", false);
                    }
                    setGuideStep(AFTER_TUTORIAL_STEP);
                },
                classic::TUTORIAL_POPUP_S, timers::GUIDE_POPUP);
        },
        classic::NEXT_BOARD_S, timers::GUIDE_NEXT);
}

void GameScene::finishTutorial() {
    SoundManager::getInstance().playEffect(SoundManager::BUTTON_SOUND);
    if (tutorialOk_) tutorialOk_->setEnabled(false);
    keys::set(profile().keys.finishGuide, true);
    setNoviceGuide(false);
    keys::set(profile().keys.newGame, false);
    setNewGame(false);
    resetScores(0, 0);
    keys::set(profile().keys.score, 0);
    keys::set(profile().keys.best, 0);
    saveGameData();
    if (tutorialPopup_.timeline) tutorialPopup_.timeline->play("out", false);
    scheduleOnce([] { showBanner(); }, classic::BANNER_AFTER_OK_S, timers::GUIDE_BANNER);
}

void GameScene::hideTutorialPopup() {
    if (tutorialPopup_.node) tutorialPopup_.node->setVisible(false);
}
