#pragma once
// The score board of a play screen: the score, the best score, the combo, the points a placed
// piece brings to its turn, and the counter's roll that shows a new score on the labels. The
// store and the panels are the screen's.
//
// The roll: after a turn the score label counts from the old score to the new one over 0.3 s in
// ticks of 0.05 s; the best label counts with it while the score is a best.

#include "board/rules/scoring.hpp"

namespace pf {
class Label;
}

class ScoreBoard {
public:
    // The labels it writes; either may be missing.
    void attach(pf::Label* score, pf::Label* best);
    // Both values and both labels at once; the roll starts from `score`.
    void reset(int score, int best);

    int score() const { return score_; }
    int best() const { return best_; }
    int combo() const { return combo_; }
    int pending() const { return pending_; }
    int lastLines() const { return lastLines_; }
    void setScore(int score) { score_ = score; }
    void setBest(int best) { best_ = best; }
    void setCombo(int combo) { combo_ = combo; }
    // The cells of the piece just placed: the points of its turn.
    void setPending(int cells) { pending_ = cells; }

    // A turn without lines: the piece's cells, and the combo ends.
    void scoreMiss();
    // A turn of `lines` (one or more) cleared at once: the score and the combo shown, and the
    // roll starts again from the old score. The panel, the shake and the points are the answer's.
    rules::TurnScore scoreLines(int lines);
    // After scoreLines: the combo counts this turn.
    void countCombo(int lines);
    // The score as the best when it is one (a tie too); true then.
    bool keepBest();

    // One tick of the roll; false, with the labels showing the score and the best, once it is over.
    bool rollTick(float dt);
    // The labels at once.
    void showLabels(int shown, int best);

private:
    int score_ = 0;
    int best_ = 0;
    int combo_ = 0;
    int pending_ = 0;
    int lastLines_ = 0;
    int rollStart_ = 0;
    float rollElapsed_ = 0;
    pf::Label* scoreLabel_ = nullptr;
    pf::Label* bestLabel_ = nullptr;
};
