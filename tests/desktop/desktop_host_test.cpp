// The desktop host's own files: the local leaderboard and the device id, kept between launches.

#include "desktop/desktop_host.hpp"
#include "platform/base/files.hpp"
#include "support/harness.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// A relative data dir is taken from the working directory, never from the resource root.
TEST(DesktopHostFiles, LeaderboardAndDeviceIdComeBackFromARelativeDataDir) {
    const std::string top = testing_support::makeTempDir("blockgame-host-");
    fs::create_directories(top + "/work/rel");
    fs::create_directories(top + "/res-root");
    std::ofstream(top + "/work/rel/leaderboard.txt") << "30\nnot a score\n500\n";
    const fs::path before = fs::current_path();
    const std::string savedRoot = pf::Files::instance().resourceRoot();
    pf::Files::instance().setResourceRoot(top + "/res-root");
    fs::current_path(top + "/work");

    const desktop::DesktopHost first({true, "rel/"});
    const desktop::DesktopHost second({true, "rel/"});
    const std::vector<int> board = first.leaderboard();
    const std::string firstId = first.deviceId(), secondId = second.deviceId();

    fs::current_path(before);
    pf::Files::instance().setResourceRoot(savedRoot);
    testing_support::removeTree(top);

    EXPECT_EQ(board, (std::vector<int>{500, 30}));
    EXPECT_EQ(firstId.rfind("desktop-", 0), 0u) << firstId;
    EXPECT_EQ(secondId, firstId) << "a new device id on every launch";
}

} // namespace
