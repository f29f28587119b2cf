// The move mode's tutorial: three guided placements on the board of "specialGuide.json", the
// slides going on as in play (always to the right), then the banner and a normal game.
//
//   step 0  slot 1 onto (2, 1)   the ghost shows the spot; one piece is left: the arrows
//   step 1  slot 2 onto (7, 1)   the tray is empty: the board slides right
//   step 2  slot 1 onto (4, 1)   1.2 s after step 1 the tray of "specialGuide1.json"; then a slide
//   step 3  0.5 s later: the banner, a new tray, the game saved; play goes on

#include "board/keys.hpp"
#include "board/timer_keys.hpp"
#include "movemode/move_mode_screen.hpp"
#include "movemode/tunables.hpp"

namespace {
namespace mt = movemode_tunables;
constexpr const char* FIRST_BOARD = "res/guide/specialGuide.json";
constexpr const char* THIRD_TRAY = "res/guide/specialGuide1.json";

// Per step: the slot it teaches, the cell its piece goes to and the cell the hand points at.
struct GuideStep {
    int slot;
    int row, column;
    int handRow, handColumn;
};
constexpr GuideStep kSteps[] = {{1, 2, 1, 1, 1}, {2, 7, 1, 7, 1}, {1, 4, 1, 4, 1}};
constexpr int kGuidedSteps = 3;

const GuideStep* stepOf(int step) {
    return step >= 0 && step < kGuidedSteps ? &kSteps[step] : nullptr;
}
} // namespace

bool SpecialLevelGameScene::tutorialDue() const {
    return gameCount() == 1 && !keys::get(profile().keys.finishGuide);
}

void SpecialLevelGameScene::startTutorial() {
    setNoviceGuide(true);
    setGuideStep(0);
    readGameData(FIRST_BOARD);
    flushTutorialTip();
}

bool SpecialLevelGameScene::mayPick(int slot) const {
    if (!noviceGuide()) return true;
    const GuideStep* step = stepOf(guideStep());
    return step && step->slot == slot;
}

std::optional<pf::Rect> SpecialLevelGameScene::guideTarget() const {
    if (!noviceGuide()) return std::nullopt;
    const GuideStep* step = stepOf(guideStep());
    if (!step) return std::nullopt;
    return cellRects()[step->row][step->column];
}

void SpecialLevelGameScene::afterGuidedDrop() {
    if (guideStep() < kGuidedSteps) nextStep();
}

void SpecialLevelGameScene::nextStep() {
    setGuideStep(guideStep() + 1);
    removePointingHand();
    scheduleOnce([this] { onGuideTip(); }, mt::GUIDE_TIP_S, timers::GUIDE_NEXT);
}

void SpecialLevelGameScene::onGuideTip() {
    switch (guideStep()) {
    case 1:
        flushTutorialTip();
        break;
    case 2:
        scheduleOnce(
            [this] {
                readGameData1(THIRD_TRAY);
                flushTutorialTip();
            },
            mt::GUIDE_STEP2_S, timers::GUIDE_STEP2);
        break;
    default:
        finishTutorial();
        break;
    }
}

// The last guided piece started a slide that runs another 0.2 s. The board's model already holds
// every cell on its new square, so the tray dealt now is judged against the whole board and the
// save holds every cell.
void SpecialLevelGameScene::finishTutorial() {
    if (pf::Node* banner = tutorialBanner_.node) {
        banner->setVisible(true);
        if (tutorialBanner_.timeline) tutorialBanner_.timeline->play("in", false);
    }
    setNoviceGuide(false);
    refillTray();
    const keys::ModeKeys& k = profile().keys;
    keys::set(k.finishGuide, true);
    keys::set(k.newGame, false);
    // The tutorial's points stay, and the saved game is resumed with them.
    keys::set(k.score, score());
    saveGameData();
}

// Step 0 and 1: the ghost of the taught piece blinks on its spot; step 2: the best move's ghost.
void SpecialLevelGameScene::flushTutorialTip() {
    removePointingHand();
    if (!noviceGuide()) return;
    const GuideStep* step = stepOf(guideStep());
    if (!step) return;
    const pf::Vec2 spot = cellCenters()[step->row][step->column];
    showPointingHand(trayAnchors()[step->slot], cellCenters()[step->handRow][step->handColumn]);
    if (guideStep() == 2) {
        showBlocksTip1();
        return;
    }
    if (Block* ghost = trayGhosts()[step->slot]) {
        ghost->setPosition(spot);
        ghost->setVisible(true);
        ghost->playBlinkBlockActions();
    }
}
