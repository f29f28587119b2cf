// Clearing and scoring: complete lines are marked, scored and cleared; the score board keeps the
// points and rolls the counter, the score panels show the turn and the new best.

#include "board/rules/scoring.hpp"

#include "board/play_scene.hpp"
#include "board/timer_keys.hpp"
#include "effects/shake_action.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/label.hpp"

#include <cmath>

namespace {

constexpr const char* STREAK_SOUND = "res/sound/streak_1.mp3";
} // namespace

// Marks, scores, then removes, in that order. `checkAndAddCoin` works out the complete lines from
// the model again, so taking the cells off first would make it find none and score the turn as a
// miss.
void PlayScene::check() {
    const rules::Lines lines = rules::completeLines(model().bits());
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c)
            if (UBlock* cell = state_.cell(r, c); cell && (lines.cells & rules::cellBit(r, c))) cell->mark();

    checkAndAddCoin(0);

    // Counts cells, not lines: a full row crossing a full column is 2 lines but 15 cells, as the
    // shared cell is taken once.
    int cleared = 0;
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c) {
            const UBlock* seen = state_.cell(r, c);
            if (!seen || !seen->marked) continue;
            // The cell leaves the model at once; only its burst waits a random moment, so the line
            // does not vanish all in one frame.
            state_.takeCell(r, c)->eliminate(pf::Random::realIn(0, tunables::CLEAR_SPREAD_S));
            ++cleared;
        }
    if (cleared > 0)
        SoundManager::getInstance().playVibrantion();
    else
        checkPreBlock();
}

// `extra` is added to the lines found on the board, so a caller can have a turn scored as a clear
// even when the board holds no complete line.
void PlayScene::checkAndAddCoin(int extra) {
    const int lines = extra + rules::completeLines(model().bits()).count();
    if (lines < 1) {
        scores_.scoreMiss();
        // Stored as it changes, so a game ended this very frame keeps the piece's points.
        if (!game_.noviceGuide) keys::set(profile_.keys.score, scores_.score());
        startCounterRoll();
    } else {
        addCoinByCount(lines);
        // Comes after `addCoinByCount`, so the turn's points are worked out before this clear is
        // counted into the combo.
        scores_.countCombo(lines);
    }

    const bool best = scores_.keepBest();
    // Stored whenever `keepBest` answers true, with no tutorial check, unlike the score. The popup
    // asks for more: no tutorial, a game count of at least 2, and not yet shown.
    if (best) keys::set(profile_.keys.best, scores_.best());
    if (!game_.noviceGuide && best && counters_.gameCount >= 2 && !panels_.shownNewBest()) showNewBest();
}

void PlayScene::addCoinByCount(int lines) {
    const rules::TurnScore turn = scores_.scoreLines(lines);
    if (!game_.noviceGuide) keys::set(profile_.keys.score, scores_.score());

    panels_.showTurn(turn, lines);
    SoundManager::getInstance().playEffect(STREAK_SOUND);
    if (turn.shake) ShakeAction::shake(*this, tunables::SHAKE_S, tunables::SHAKE_STRENGTH_PX);

    // After a clear the counter waits before rolling, while a miss starts it at once. A second
    // clear inside the delay replaces the pending start.
    scheduleOnce([this] { startCounterRoll(); }, tunables::ROLL_DELAY_S, timers::ROLL_START);
}

void PlayScene::startCounterRoll() {
    unschedule(timers::ROLL);
    schedule([this](float dt) { dueCoinText(dt); }, tunables::COUNTER_ROLL_TICK_S, timers::ROLL);
}

// The roll ends itself: the first tick for which `rollTick` answers false removes the timer.
void PlayScene::dueCoinText(float dt) {
    if (!game_.noviceGuide) keys::set(profile_.keys.score, scores_.score());
    if (!scores_.rollTick(dt)) unschedule(timers::ROLL);
}

void PlayScene::showScoreLabels(int shown, int best) {
    scores_.showLabels(shown, best);
}

// The panels keep their own flag in memory; the stored key carries the same fact beyond this run.
void PlayScene::showNewBest() {
    panels_.showNewBest(*this, [this] { return scores_.best(); });
    keys::set(profile_.keys.shownNewBest, true);
}
