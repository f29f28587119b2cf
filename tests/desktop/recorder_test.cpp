// The play recorder: a scripted run recorded with --record replays, from the recording alone,
// to the same board, tray and score.

#include "desktop/recorder.hpp"
#include "desktop/script_runner.hpp"
#include "platform/base/clock.hpp"
#include "platform/scene/director.hpp"
#include "run_fixture.hpp"
#include "support/read_file.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sstream>

namespace {

using desktop_test::ChildResult;
using desktop_test::runChild;
using desktop_test::ScriptedRun;

std::string json(const rapidjson::Value& v) {
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    v.Accept(writer);
    return text.GetString();
}

using testing_support::readFile;

using Recorder = ScriptedRun;

TEST_F(Recorder, RecordedClassicRunReplaysToTheSameBoard) {
    // Drags of three kinds, an ad clicked and closed early, a tap, a trip to the background; the script's
    // own seed, not the command line's, seeds the launch.
    const ChildResult recorded = run("seed 7\n"
                                     "wait 0.5\n"
                                     "dragpiece 0 4 4\n"
                                     "wait 0.4\n"
                                     "dragpiece 1 1 3\n"
                                     "drag 500 300 520 900 0.2\n"
                                     "hostcall showRewarded\n"
                                     "wait 0.5\n"
                                     "tapnode ad_card\n"
                                     "tapnode ad_close\n"
                                     "tap 492 300\n"
                                     "dragpiece 2 6 1\n"
                                     "background 2\n"
                                     "wait 1\n"
                                     "dump " +
                                         path("recorded.json") + "\n",
                                     {"--scene", "classic", "--record", path("play.txt")});
    ASSERT_EQ(recorded.status, 0) << recorded.err;

    const std::string recording = readFile(path("play.txt"));
    EXPECT_NE(recording.find("\nseed 7\nscene classic\nsize 984x1750\n"), std::string::npos) << recording;
    EXPECT_NE(recording.find("\ncallback rewardedClickedToJni\ncallback rewardedClosed 0\n"),
              std::string::npos)
        << recording;
    EXPECT_NE(recording.find("\nbackground 2.000\n"), std::string::npos) << recording;
    for (const char* resolved : {"dragpiece", "tapnode", "\ntap ", "\ndrag ", "dump"})
        EXPECT_EQ(recording.find(resolved), std::string::npos) << resolved << " was not turned into touches";

    // Another seed and scene on the command line, a fresh data folder: the recording decides.
    std::ofstream(path("play.txt"), std::ios::app) << "dump " << path("replayed.json") << "\n";
    const ChildResult replayed =
        runChild(BLOCKGAME_EXE,
                 {"--headless", "--script", path("play.txt"), "--data-dir", path("data2"), "--res-dir",
                  BLOCKGAME_BUILD_RES_DIR, "--seed", "99"},
                 {{"BLOCKGAME_TELEMETRY_URL", ""}});
    ASSERT_EQ(replayed.status, 0) << replayed.err;

    const auto a = dump("recorded.json");
    const auto b = dump("replayed.json");
    ASSERT_TRUE(a.IsObject() && b.IsObject());
    EXPECT_STREQ(b["scene"].GetString(), "GameScene");
    int filled = 0;
    for (const auto& row : a["screen"]["board"].GetArray())
        for (const auto& cell : row.GetArray())
            filled += !cell.IsNull();
    EXPECT_GT(filled, 0) << "the run placed nothing, so the comparison shows little";
    for (const char* part : {"board", "tray", "score", "bestScore"})
        EXPECT_EQ(json(a["screen"][part]), json(b["screen"][part])) << part;
    EXPECT_EQ(json(a["host"]["callbacks"]), json(b["host"]["callbacks"]));
    EXPECT_EQ(a["frame"].GetInt(), b["frame"].GetInt());
}

TEST_F(Recorder, UnwritableRecordingStopsBeforeTheRun) {
    const ChildResult r = run("dump " + path("dump.json") + "\n", {"--record", path("no/such/dir/play.txt")});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write the recording"), std::string::npos) << r.err;
}

// A trip away in the window is written so that the replay's clock, which moves only with its
// frames, crosses as many whole seconds as the game saw (10 s away: nothing; 11 s: an ad break).
TEST(RecorderClock, WindowTripReplaysTheWholeSecondsTheGameSaw) {
    struct Case {
        int frames;  // played before the trip
        int seen;    // whole seconds the game's clock moved
        double real; // seconds away on the wall clock
    };
    const Case cases[] = {{30, 10, 10.7}, {30, 11, 10.7}, {59, 10, 10.01},
                          {1, 0, 0.4},    {45, 0, 0.9},   {0, 3, 3.0}};
    const std::string dir = testing_support::makeTempDir("blockgame-clock-");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.frames << " frames, " << c.seen << " s seen, " << c.real << " s away");
        pf::Director::instance().reset();
        desktop::Recorder recorder;
        std::string error;
        ASSERT_TRUE(recorder.open(dir + "/play.txt", error)) << error;
        recorder.begin(1, "classic", pf::Size{984, 1750}, nullptr);
        for (int i = 0; i < c.frames; ++i)
            pf::Director::instance().step(desktop::FRAME_SECONDS);
        recorder.windowBackground(c.seen, c.real);
        ASSERT_TRUE(recorder.finish(error)) << error;

        const std::string text = readFile(dir + "/play.txt");
        const auto at = text.find("\nbackground ");
        ASSERT_NE(at, std::string::npos) << text;
        const double away = std::stod(text.substr(at + 12));
        EXPECT_NEAR(away, c.real, 1.0) << "far from the time really away";
        // The replay: a clock pinned on a whole second, moved by each frame, then by the trip.
        pf::Clock::setManual(1000);
        for (int i = 0; i < c.frames; ++i)
            pf::Clock::advance(desktop::FRAME_SECONDS);
        const std::int64_t before = pf::Clock::now();
        pf::Clock::advance(away);
        EXPECT_EQ(pf::Clock::now() - before, c.seen) << text;
    }
    pf::Clock::useSystem();
    testing_support::removeTree(dir);
}

} // namespace
