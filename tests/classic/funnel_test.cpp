// The new-player funnel: the first drops of the first two launches, before and after the start-up
// ad was asked for.

#include "board/base_scene.hpp"
#include "classic_fixture.hpp"

#include <algorithm>

using namespace classic_test;

namespace {
int loggedCount(const std::string& line) {
    const auto& lines = pf::Log::recent();
    return int(std::count(lines.begin(), lines.end(), line));
}
} // namespace

using Funnel = ClassicScreen;

TEST_F(Funnel, FirstDropOfEachOfTheFirstTwoLaunchesFeedsTheFunnelOnce) {
    struct Case {
        int launches;
        bool startUpAdAsked;
        int step; // 0: no report
    } cases[] = {{1, false, 4}, {2, false, 4}, {3, false, 0}, {1, true, 6}, {3, true, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.launches) + (c.startUpAdAsked ? ", start-up ad asked" : ""));
        keys::set(keys::openAppTimes11, c.launches);
        BaseScene::loadingShowed() = c.startUpAdAsked;
        pf::Log::clearRecent();
        enterGame();
        clearBoard();
        setTray(0, 0, 0);
        dragTo(0, 3, 3);
        dragTo(1, 3, 5);
        const std::string open = "newUserProcess open " + std::to_string(c.launches);
        for (int step : {4, 6})
            EXPECT_EQ(loggedCount(open + " step " + std::to_string(step)), step == c.step ? 1 : 0) << step;
    }
    BaseScene::loadingShowed() = false;
}
