// Visits of the classic screen: leaving it removes the board and tray and cancels its timers; the
// new-player funnel on the first drops of the first two launches.

#include "classic_fixture.hpp"

#include <algorithm>

using namespace classic_test;

namespace {
int loggedCount(const std::string& line) {
    const auto& lines = pf::Log::recent();
    return int(std::count(lines.begin(), lines.end(), line));
}
} // namespace

using Visit = ClassicScreen;

TEST_F(Visit, LeavingRemovesTheBoardAndTrayAndCancelsTheScreensTimers) {
    enterGame();
    clearBoard();
    setTray(0, 0, 0);
    dragTo(0, 3, 3);
    ASSERT_TRUE(s->isScheduled("saveGameData")) << "a save is due 0.15 s after the placement";
    h.push(pf::Scene::create());
    EXPECT_FALSE(s->isScheduled("saveGameData"));
    EXPECT_FALSE(s->isScheduled("checkGameOver1036"));
    EXPECT_FALSE(s->isUpdateScheduled());
    EXPECT_EQ(s->board()[3][3], nullptr);
    for (int slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(s->trayBlocks()[slot], nullptr) << slot;
        EXPECT_EQ(s->trayPreviews()[slot], nullptr) << slot;
        EXPECT_EQ(s->trayGhosts()[slot], nullptr) << slot;
    }
}

TEST_F(Visit, FirstDropOfEachOfTheFirstTwoLaunchesFeedsTheFunnelOnce) {
    struct Case {
        int launches;
        int reports;
    } cases[] = {{1, 1}, {2, 1}, {3, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launches);
        keys::set(keys::openAppTimes11, c.launches);
        pf::Log::clearRecent();
        enterGame();
        clearBoard();
        setTray(0, 0, 0);
        dragTo(0, 3, 3);
        dragTo(1, 3, 5);
        const std::string line = "newUserProcess open " + std::to_string(c.launches) + " step 4";
        EXPECT_EQ(loggedCount(line), c.reports);
    }
}
