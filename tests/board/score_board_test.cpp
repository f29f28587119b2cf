// The score board on its own: the points of a turn with and without lines, the combo, the best,
// and the counter's roll over 0.3 s on labels of its own.

#include "board/score_board.hpp"
#include "platform/scene/label.hpp"

#include <gtest/gtest.h>
#include <string>

namespace {

// Holds the labels next to the score board because attach gets raw pointers. Members are destroyed
// in reverse order, so with the labels declared first they outlive b.
struct Board {
    std::shared_ptr<pf::Label> score = pf::Label::create(), best = pf::Label::create();
    ScoreBoard b;
    Board() { b.attach(score.get(), best.get()); }
};

} // namespace

TEST(ScoreBoard, ATurnScoresThePieceAndItsLinesAndTheCombo) {
    Board s;
    s.b.reset(100, 500);
    EXPECT_EQ(s.score->text(), "100");
    EXPECT_EQ(s.best->text(), "500");

    s.b.setPending(4);
    // scoreLines runs before countCombo, so a turn is judged by the combo that stood before it:
    // here 0, which gives the plain Score panel.
    const rules::TurnScore first = s.b.scoreLines(1);
    s.b.countCombo(1);
    EXPECT_EQ(s.b.score(), 100 + 4 + 10);
    EXPECT_EQ(first.panel, rules::TurnPanel::Score);
    EXPECT_EQ(s.b.combo(), 1);
    EXPECT_EQ(s.b.lastLines(), 1);

    s.b.setPending(3);
    const rules::TurnScore second = s.b.scoreLines(2);
    s.b.countCombo(2);
    // Two lines are worth 30 on top of the 3 pending points. The running combo changes the panel,
    // not the points, and comboShown is 1 although the count then goes up to 2.
    EXPECT_EQ(s.b.score(), 114 + 3 + 30);
    EXPECT_EQ(second.panel, rules::TurnPanel::Combo);
    EXPECT_EQ(second.comboShown, 1);
    EXPECT_EQ(s.b.combo(), 2);

    s.b.setPending(5);
    s.b.scoreMiss();
    EXPECT_EQ(s.b.score(), 147 + 5);
    EXPECT_EQ(s.b.combo(), 0) << "a turn without lines ends the combo";
    EXPECT_FALSE(s.b.keepBest());
    EXPECT_EQ(s.b.best(), 500);

    s.b.setScore(500);
    EXPECT_TRUE(s.b.keepBest()) << "a tie is a best";
    s.b.setScore(620);
    EXPECT_TRUE(s.b.keepBest());
    EXPECT_EQ(s.b.best(), 620);
}

TEST(ScoreBoard, TheCounterRollsFromTheOldScoreToTheNewInAThirdOfASecond) {
    struct Case {
        const char* what;
        int best;
        bool bestRolls;
    } cases[] = {{"below the best", 1000, false}, {"a best", 40, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Board s;
        s.b.reset(40, c.best);
        s.b.setPending(3);
        // One line gives 3 + 10 = 13 points. Halfway through the roll the value is 40 + 6.5, shown
        // as 46 because the fraction is dropped.
        s.b.scoreLines(1); // 40 -> 53
        // keepBest has to come before the first tick: it raises the best to 53, and the best label
        // then rolls in step with the score. Otherwise that label stays at 1000.
        if (c.bestRolls) s.b.keepBest();
        int ticks = 0;
        while (s.b.rollTick(0.05f)) {
            if (ticks == 2) {
                EXPECT_EQ(s.score->text(), "46") << "0.15 s in: half way";
            }
            EXPECT_EQ(s.best->text() == s.score->text(), c.bestRolls);
            EXPECT_LE(std::stoi(s.score->text()), 53) << "tick " << ticks << ": never past the new score";
            ++ticks;
        }
        EXPECT_EQ(ticks, 7) << "0.3 s in ticks of 0.05 s, the last one past it";
        EXPECT_EQ(s.score->text(), "53");
        EXPECT_EQ(s.best->text(), c.bestRolls ? "53" : "1000");
    }
}
