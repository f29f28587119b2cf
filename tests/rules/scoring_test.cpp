// Points of a turn, the combo rule and the cap.

#include "board/rules/scoring.hpp"

#include <climits>
#include <gtest/gtest.h>

using namespace rules;

TEST(Scoring, TurnsWithAndWithoutLines) {
    struct Case {
        const char* what;
        // The score and combo are those before the drop; cells is the size of the piece and lines
        // the number it completed.
        int score, combo, cells, lines;
        // The turn adds the cells and the line points: 50 + 3 + 30 = 83. The shown combo is the
        // one the turn started with, held at 5, while the stored one rises by one per clearing
        // turn up to 6.
        int wantScore, wantCombo, wantShown;
        // A running combo takes the panel even when two lines would otherwise earn praise, but
        // those two lines still shake.
        TurnPanel panel;
        bool shake;
    } cases[] = {
        {"no line: the cells, and the combo ends", 120, 3, 4, 0, 124, 0, 0, TurnPanel::None, false},
        {"one line", 0, 0, 1, 1, 11, 1, 0, TurnPanel::Score, false},
        {"row and column by three cells, no combo", 50, 0, 3, 2, 83, 1, 0, TurnPanel::Praise, true},
        {"the same drop on a combo", 50, 1, 3, 2, 83, 2, 1, TurnPanel::Combo, true},
        {"one line on a combo does not shake", 0, 2, 2, 1, 12, 3, 2, TurnPanel::Combo, false},
        {"combo held at five", 0, 6, 1, 1, 11, 6, 5, TurnPanel::Combo, false},
        {"six lines", 0, 0, 9, 6, 219, 1, 0, TurnPanel::Praise, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TurnScore t = scoreTurn(c.score, c.combo, c.cells, c.lines);
        EXPECT_EQ(t.score, c.wantScore);
        EXPECT_EQ(t.combo, c.wantCombo);
        EXPECT_EQ(t.comboShown, c.wantShown);
        EXPECT_EQ(t.panel, c.panel);
        EXPECT_EQ(t.shake, c.shake);
        EXPECT_EQ(t.points, c.wantScore - c.score);
    }
}

TEST(Scoring, LinePointsGrowWithTheLineCount) {
    // Each further line is worth 10 more than the one before, so six lines give 10 + 20 + 30 + 40
    // + 50 + 60 = 210.
    const int want[] = {0, 10, 30, 60, 100, 150, 210};
    for (int lines = 0; lines <= 6; ++lines)
        EXPECT_EQ(linePoints(lines), want[lines]) << lines;
    // Praise starts at two lines, which is why the index is the line count less two.
    EXPECT_EQ(praiseIndex(2), 0);
    EXPECT_EQ(praiseIndex(5), 3);
    EXPECT_EQ(praiseIndex(9), 4); // six or more lines share the last praise
}

TEST(Scoring, SevenClearingTurnsInARow) {
    int score = 0, combo = 0;
    // The stored combo runs 1, 2, 3, 4, 5, 6, 6 after these turns, and each turn shows the value
    // it began with, at most 5.
    const int wantShown[] = {0, 1, 2, 3, 4, 5, 5};
    for (int turn = 0; turn < 7; ++turn) {
        const TurnScore t = scoreTurn(score, combo, 2, 1);
        EXPECT_EQ(t.comboShown, wantShown[turn]) << "turn " << turn;
        EXPECT_EQ(t.panel, turn == 0 ? TurnPanel::Score : TurnPanel::Combo) << "turn " << turn;
        score = t.score;
        combo = t.combo;
    }
    // Each turn gives 2 cells plus 10 for one line; the combo adds no points.
    EXPECT_EQ(score, 7 * 12);
    EXPECT_EQ(scoreTurn(score, combo, 2, 0).combo, 0);
    EXPECT_EQ(scoreTurn(score, 0, 2, 1).panel, TurnPanel::Score); // after a dry turn, no combo panel
}

TEST(Scoring, ScoreStopsAtTheCap) {
    // The turn is worth 1 + 10 = 11, which would pass the cap by 2. The score stops there, but
    // points still reports the full 11, so near the cap it is not the difference of the scores.
    EXPECT_EQ(scoreTurn(kMaxScore - 9, 0, 1, 1).score, kMaxScore);
    EXPECT_EQ(scoreTurn(kMaxScore - 9, 0, 1, 1).points, 11);
    EXPECT_EQ(scoreTurn(kMaxScore - 2, 0, 5, 0).score, kMaxScore); // a dry turn is capped as well
    EXPECT_EQ(scoreTurn(kMaxScore, 5, 9, 6).score, kMaxScore);
    // A stored score gone bad must not overflow.
    EXPECT_EQ(scoreTurn(INT_MAX, 0, 9, 6).score, kMaxScore);
}
