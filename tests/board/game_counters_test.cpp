// The game's counters on their own: read from the store, and a game number reported once.

#include "board/game_values.hpp"
#include "support/frames.hpp"
#include "support/harness.hpp"

#include <gtest/gtest.h>

// Stores game number 3 beside a last reported number, loads GameCounters from the two, and checks
// that the level is logged only when they differ and the mode reports, while 3 ends up stored as
// reported in all three cases.
TEST(GameCounters, LoadReadsTheStoreAndReportsANewGameNumberOnce) {
    testing_support::Harness h;
    const keys::ModeKeys& k = keys::kClassic;
    struct Case {
        const char* what;
        int reported;
        bool reports, logged;
    } cases[] = {
        {"a new number", 2, true, true},
        {"the number reported already", 3, true, false},
        {"a new number in a mode that does not report", 2, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        keys::set(k.newGame, false);
        keys::set(k.gameCount, 3);
        keys::set(k.reportedGame, c.reported);
        // Emptied for each case, or the line logged by the first would be found by the later two.
        pf::Log::clearRecent();
        GameCounters counters;
        counters.load(k, c.reports);
        EXPECT_FALSE(counters.isNewGame);
        EXPECT_EQ(counters.gameCount, 3);
        EXPECT_EQ(counters.reportedGame, 3);
        EXPECT_EQ(keys::get(k.reportedGame), 3) << "stored as reported";
        EXPECT_EQ(testing_support::logged("levelRetention level 3"), c.logged);
    }
}
