/*
 * Carries the score, best and combo from turn to turn and rolls the labels towards a new score. A
 * clearing turn needs setPending first, then scoreLines, then countCombo. Later rollTick calls
 * interpolate from rollStart_ to score_.
 */
#include "board/score_board.hpp"

#include "board/tunables.hpp"
#include "platform/scene/label.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {
void setText(pf::Label* label, int value) {
    if (label) label->setText(std::to_string(value));
}
} // namespace

void ScoreBoard::attach(pf::Label* score, pf::Label* best) {
    scoreLabel_ = score;
    bestLabel_ = best;
}

void ScoreBoard::reset(int score, int best) {
    score_ = score;
    best_ = best;
    rollStart_ = score;
    showLabels(score_, best_);
}

void ScoreBoard::scoreMiss() {
    score_ = rules::scoreTurn(score_, combo_, pending_, 0).score;
    combo_ = 0;
}

rules::TurnScore ScoreBoard::scoreLines(int lines) {
    rollElapsed_ = 0;
    rollStart_ = score_; // the counter rolls up from the old score
    const rules::TurnScore turn = rules::scoreTurn(score_, combo_, pending_, lines);
    // The capped combo from before this turn, not turn.combo: countCombo adds the one. A combo_ of
    // 6 becomes 5 here, then 6 again.
    combo_ = turn.comboShown;
    score_ = turn.score;
    return turn;
}

void ScoreBoard::countCombo(int lines) {
    lastLines_ = lines;
    combo_ += 1;
}

bool ScoreBoard::keepBest() {
    if (score_ < best_) return false;
    best_ = score_;
    return true;
}

bool ScoreBoard::rollTick(float dt) {
    if (rollElapsed_ > tunables::ROLL_S) {
        showLabels(score_, best_);
        rollStart_ = score_;
        return false;
    }
    rollElapsed_ += dt;
    // The tick that steps past 0.3 s still shows a value: the new score, never one beyond it.
    const float done = std::min(rollElapsed_ / tunables::ROLL_S, 1.0f);
    // Rolling from 100 to 140, half the time gives 120.
    const int shown =
        static_cast<int>(std::trunc(done * static_cast<float>(score_ - rollStart_) + rollStart_));
    setText(scoreLabel_, shown);
    // Once keepBest has copied the score the two are equal, so a plain > would stop the best label
    // rolling.
    if (score_ >= best_) setText(bestLabel_, shown);
    return true;
}

void ScoreBoard::showLabels(int shown, int best) {
    setText(scoreLabel_, shown);
    setText(bestLabel_, best);
}
