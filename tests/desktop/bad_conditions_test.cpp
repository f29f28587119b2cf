// The real `blockgame`, headless, under conditions a player's machine can throw at it: signals,
// pictures that cannot be written, a data directory that is damaged, locked, read-only or full,
// and resources that are damaged or missing. The game goes on where it can and says what it lost.

#include "child_process.hpp"
#include "support/harness.hpp"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace {

using desktop_test::Child;
using desktop_test::ChildLimits;
using desktop_test::ChildResult;

class BadConditions : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing_support::makeTempDir("blockgame-bad-"); }
    void TearDown() override { testing_support::removeTree(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::vector<std::string> args(const std::string& script, const std::vector<std::string>& extra) {
        std::ofstream(path("script.txt")) << script;
        std::vector<std::string> a = {
            "--headless", "--script", path("script.txt"), "--data-dir", path("data"), "--seed", "1"};
        if (std::find(extra.begin(), extra.end(), "--res-dir") == extra.end())
            a.insert(a.end(), {"--res-dir", BLOCKGAME_BUILD_RES_DIR});
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    ChildResult run(const std::string& script, const std::vector<std::string>& extra = {},
                    const ChildLimits& limits = {}) {
        return desktop_test::runChild(BLOCKGAME_EXE, args(script, extra), {{"BLOCKGAME_TELEMETRY_URL", ""}},
                                      limits);
    }

    std::string dir_;
};

std::string longScript() {
    std::string script;
    for (int i = 0; i < 100; ++i)
        script += "wait 3600\n";
    return script;
}

} // namespace

TEST_F(BadConditions, SigtermOrSigintEndsAHeadlessRunInOrder) {
    for (int sig : {SIGTERM, SIGINT}) {
        Child game(BLOCKGAME_EXE, args(longScript(), {"--scene", "classic"}),
                   {{"BLOCKGAME_TELEMETRY_URL", ""}});
        // Signalled once the play screen is up and the store is open.
        for (int i = 0; i < 2000 && !std::filesystem::exists(path("data/store.sqlite-wal")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(std::filesystem::exists(path("data/store.sqlite-wal"))) << game.errSoFar();
        ::kill(game.pid(), sig);
        const ChildResult r = game.wait(30);
        EXPECT_EQ(r.signal, 0) << "it ended by itself, not by the signal or our kill";
        EXPECT_EQ(r.status, 128 + sig) << r.err;
        EXPECT_NE(r.err.find(sig == SIGTERM ? "stopped by SIGTERM" : "stopped by SIGINT"), std::string::npos)
            << r.err;
        // The store closed cleanly: its write-ahead log was folded back and removed.
        EXPECT_FALSE(std::filesystem::exists(path("data/store.sqlite-wal")));
    }
}

TEST_F(BadConditions, AScreenshotThatCannotBeWrittenIsStatusOne) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> extra;
        ChildLimits limits;
    };
    const std::string noDir = path("no/such/dir/shot.png");
    const Case cases[] = {
        {"script, full device", "wait 0.1\nscreenshot /dev/full\nquit\n", {}, {}},
        {"script, missing folder", "wait 0.1\nscreenshot " + noDir + "\nquit\n", {}, {}},
        {"option, full device", "wait 0.1\n", {"--screenshot", "/dev/full"}, {}},
        {"option, missing folder", "wait 0.1\n", {"--screenshot", noDir}, {}},
        // The demo screen makes a PNG of about 60 KB.
        {"option, file-size limit", "wait 0.1\n", {"--screenshot", path("big.png")}, {16384, false}},
    };
    for (const Case& c : cases) {
        const ChildResult r = run(c.script, c.extra, c.limits);
        EXPECT_EQ(r.signal, 0) << c.what;
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << c.what << "\n" << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(path("big.png"))) << "no half picture is left";
    ASSERT_EQ(run("wait 0.1\n", {"--screenshot", path("ok.png")}).status, 0);
    EXPECT_GT(std::filesystem::file_size(path("ok.png")), 1000u);
}
