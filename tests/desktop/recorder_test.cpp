// The play recorder: a scripted run recorded with --record replays, from the recording alone,
// to the same board, tray and score.

#include "run_fixture.hpp"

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

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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
    EXPECT_NE(recording.find("\nbackground 2\n"), std::string::npos) << recording;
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

} // namespace
