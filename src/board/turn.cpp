// The end of a turn and what follows it: the drop or the return, the refill of an empty tray, the
// delayed game-over check; the idle hint and the per-frame step that starts it.

#include "board/play_scene.hpp"
#include "board/rules/hint.hpp"
#include "board/timer_keys.hpp"
#include "effects/sound_manager.hpp"

namespace {
constexpr const char* DROP_SOUND = "res/sound/blockchoose.mp3";
using rules::TurnEvent;
} // namespace

void PlayScene::endTurn() {
    tray_.blockHint(false);
    game_.idleTime = 0;
    float checkDelay = 0;
    if (Block* piece = holdBlock()) {
        const bool guided = game_.noviceGuide;
        if (dropHeld(piece)) {
            if (guided)
                afterGuidedDrop();
            else
                scheduleOnce([this] { saveGameData(); }, tunables::SAVE_DELAY_S, timers::SAVE);
            afterDrop();
            if (shiftDue() && turn_.on(TurnEvent::Shift)) shiftBoard();
            checkDelay = tunables::DROP_CHECK_EXTRA_S;
            if (!guided) onDropFunnel();
        } else {
            turn_.on(TurnEvent::Return);
            drag_.returnHome(piece);
        }
    } else {
        turn_.on(TurnEvent::Return); // a drag whose piece was taken away (a restart) ends here
    }
    refillAndCheck(checkDelay);
}

bool PlayScene::dropHeld(Block* piece) {
    const std::optional<pf::Rect> target = guideTarget();
    if (target && !target->containsPoint(piece->position())) return false;
    const int cells = piece->getBlockCount();
    const bool rotating = rotateModeOn();
    // dropBlock refuses a miss, and also a release a hair from a grid line where the per-cell
    // test and the anchored copy round apart; the piece then goes back.
    if (!turn_.can(TurnEvent::Drop) || !dropBlock(piece, piece->position())) return false;
    turn_.on(TurnEvent::Drop);
    scores_.setPending(cells); // the piece is gone now
    if (rotating) commitRotations();
    SoundManager::getInstance().playEffect(DROP_SOUND);
    turn_.on(TurnEvent::Clear);
    check();
    return true;
}

void PlayScene::refillTray() {
    ++game_.refillCount;
    flushPreBlocks(false, false);
}

void PlayScene::refillAndCheck(float checkDelay) {
    // While the board slides the refill waits for the end of the slide (refillAfterShift).
    const bool sliding = turn_.phase() == rules::TurnPhase::Shifting;
    if (!sliding && !turn_.on(TurnEvent::Refill)) return; // the game ended while the piece was held
    if (!sliding && model().trayEmpty() && !game_.noviceGuide) {
        refillTray();
        saveGameData();
    }
    turn_.on(TurnEvent::Check);
    scheduleGameOverCheck(checkDelay + tunables::GAME_OVER_CHECK_S);
}

// The move mode's slide deals its tray itself, uncounted.
void PlayScene::refillAfterShift(bool deal) {
    if (!turn_.on(TurnEvent::Refill)) return;
    if (deal) {
        flushPreBlocks(false, false);
        saveGameData();
    }
    turn_.on(TurnEvent::Check);
}

void PlayScene::scheduleGameOverCheck(float delay) {
    turn_.takeOwedCheck(); // this one settles it
    scheduleOnce([this] { checkGameOver(); }, delay, timers::GAME_OVER_CHECK);
}

void PlayScene::checkGameOver() {
    // The one gate of every game-over check: not in a tutorial, the mode allows it, and the turn
    // takes it (not once the game is over or the screen left; owed while a piece is held, as
    // graying now would hide the preview under a finger that holds still).
    if (game_.noviceGuide || !gameOverCheckAllowed() || !turn_.on(TurnEvent::Due)) return;
    const Tray::Fit fit = grayUnplaceable();
    if (fit.pieces > 0 && fit.fitting == 0)
        gameOver();
    else
        turn_.on(TurnEvent::Fits);
}

int PlayScene::checkCanEliminateBlock(const Block* piece, pf::Vec2 pos) {
    game_.previewBoard = model().bits();
    if (!piece) return 0;
    const MapVec2 m = convertToMapPosition(pos);
    rules::Bitboard mask = 0;
    if (!rules::placementMask(piece->shapeBits(), rules::anchorForOrigin(m.y, m.x), mask)) return 0;
    game_.previewBoard |= mask;
    return rules::completeLines(game_.previewBoard).count();
}

bool PlayScene::showBestMove() {
    std::array<int, TRAY_SLOTS> shapes{};
    for (int s = 0; s < TRAY_SLOTS; ++s)
        shapes[s] = model().slots[s].filled() ? model().slots[s].shapeId : rules::kNoShape;
    const rules::HintMove move = rules::findHint(model().bits(), shapes);
    if (!move.found()) return false;
    Block* ghost = trayGhosts()[move.slot];
    if (!ghost) return false;
    ghost->stopAllBlockActions(); // an earlier blink on the same pictures would double up
    ghost->setPosition(cellCenters()[move.row][move.column]);
    ghost->setVisible(true);
    ghost->playBlinkBlockActions();
    return true;
}

void PlayScene::showBlocksTip() {
    if (game_.noviceGuide) return;
    if (showBestMove()) tray_.blockHint(true);
}

void PlayScene::showBlocksTip1() {
    showBestMove();
}

int PlayScene::visibleGhostSlot() const {
    for (int s = 0; s < TRAY_SLOTS; ++s)
        if (const Block* ghost = trayGhosts()[s]; ghost && ghost->isVisible()) return s;
    return rules::kNoSlot;
}

void PlayScene::update(float dt) {
    game_.idleTime += dt;
    if (game_.idleTime < tunables::HINT_IDLE_S) return;
    game_.idleTime = 0;
    if (!tray_.hintBlocked()) showBlocksTip();
}
