// The window's console stays quiet: the log goes to a file in the data folder and only errors
// reach the console; --verbose prints every line; headless runs print it as before. The window
// opens on SDL's offscreen driver, so no display is needed.

#include "child_process.hpp"
#include "support/harness.hpp"
#include "support/read_file.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using desktop_test::ChildResult;

TEST(WindowLog, QuietConsoleWithTheLogInTheDataFolderUnlessVerbose) {
    const std::string dir = testing_support::makeTempDir("blockgame-window-log-");
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool printed; // the debug lines on stderr
        bool file;    // and in DATA/blockgame.log
    };
    const Case cases[] = {
        {"window", {}, false, true},
        {"window --verbose", {"--verbose"}, true, true},
        {"headless", {"--headless"}, true, false},
    };
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = dir + "/data" + std::to_string(run++) + "/";
        // A directory in the store's place: the error line must reach the console all the same.
        std::filesystem::create_directories(data + "store.sqlite");
        std::vector<std::string> args = {"--frames", "20",        "--data-dir",
                                         data,       "--res-dir", BLOCKGAME_BUILD_RES_DIR};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ChildResult r = desktop_test::runChild(BLOCKGAME_EXE, args,
                                                     {{"DISPLAY", ":0"},
                                                      {"SDL_VIDEODRIVER", "offscreen"},
                                                      {"BLOCKGAME_TELEMETRY_URL", ""},
                                                      // Mesa's OpenGL keeps a few blocks to the end.
                                                      {"ASAN_OPTIONS", "detect_leaks=0"}});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("GameApplication created") != std::string::npos, c.printed) << r.err;
        EXPECT_NE(r.err.find("ERROR: key-value store"), std::string::npos) << "errors are always shown";
        bool found = false;
        const std::string log = testing_support::readFile(data + "blockgame.log", &found);
        EXPECT_EQ(found, c.file);
        if (c.file) {
            EXPECT_NE(log.find("GameApplication created"), std::string::npos) << log;
            EXPECT_NE(log.find("ERROR: key-value store"), std::string::npos) << log;
        }
    }
    testing_support::removeTree(dir);
}

} // namespace
