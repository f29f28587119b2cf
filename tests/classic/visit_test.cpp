// Visits of the classic screen: leaving it removes the board and tray and cancels its timers; the
// new-player funnel on the first drops of the first two launches.

#include "board/base_scene.hpp"
#include "classic_fixture.hpp"

#include <algorithm>

using namespace classic_test;

namespace {
// Matches whole lines, so a longer line that merely contains the text is not counted.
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
    // Pushing another scene makes the classic screen leave while its save is still pending; the
    // assertion above ensures there is a timer to cancel.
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
    // The flag picks the step and the launch number decides whether there is a report: {1, true,
    // 6} expects "newUserProcess open 1 step 6" once, while a third launch expects neither step.
    struct Case {
        int launches;
        bool startUpAdAsked;
        int step; // 0: no report
    } cases[] = {{1, false, 4}, {2, false, 4}, {3, false, 0}, {1, true, 6}, {3, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.launches) + (c.startUpAdAsked ? ", start-up ad asked" : ""));
        keys::set(keys::openAppTimes11, c.launches);
        BaseScene::loadingShowed = c.startUpAdAsked;
        // Cleared for each case, since launches 1 and 3 come up twice and earlier lines would add
        // to the counts.
        pf::Log::clearRecent();
        enterGame();
        clearBoard();
        setTray(0, 0, 0);
        dragTo(0, 3, 3);
        // A second drop in the same visit: a report repeated on each drop would count 2.
        dragTo(1, 3, 5);
        const std::string open = "newUserProcess open " + std::to_string(c.launches);
        for (int step : {4, 6})
            EXPECT_EQ(loggedCount(open + " step " + std::to_string(step)), step == c.step ? 1 : 0) << step;
    }
    // The flag is static and the last case leaves it true, so it is reset for later tests in this
    // process.
    BaseScene::loadingShowed = false;
}
