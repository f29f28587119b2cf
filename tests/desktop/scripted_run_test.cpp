// Whole runs of the `blockgame` executable, headless, driven by scripts as CI and bots drive it.

#include "run_fixture.hpp"

#include <SDL_image.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sstream>

namespace {

using desktop_test::ChildResult;
using desktop_test::countOf;
using desktop_test::namedNode;
using desktop_test::runChild;
using desktop_test::ScriptedRun;

constexpr const char* CLICK_SOUND = "res/sound/btn_pause.mp3";
constexpr const char* DROP_SOUND = "res/sound/blockchoose.mp3";

TEST_F(ScriptedRun, DemoTapsTheButtonDragsTheTileAndDumpsWhatHappened) {
    const ChildResult r = run("\xEF\xBB\xBFwait 0.2\r\n" // as a text editor on another system may save it
                              "tapnode btn_demo\n"
                              "tapnode btn_demo   # twice\n"
                              "drag 246 420 700 300 0.3\n"
                              "wait 0.1\n"
                              "dump " +
                              path("dump.json") +
                              "\n"
                              "screenshot " +
                              path("shot.png") +
                              "\n"
                              "quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The resources were found where --res-dir points, and no driver spoke on its own.
    EXPECT_EQ(r.err.find("not found"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ALSA"), std::string::npos) << r.err;

    const auto doc = dump("dump.json");
    ASSERT_TRUE(doc.IsObject());
    EXPECT_STREQ(doc["scene"].GetString(), "DemoScene");
    EXPECT_EQ(doc["screen"]["taps"].GetInt(), 2);
    EXPECT_EQ(doc["screen"]["drops"].GetInt(), 1);
    const auto* label = namedNode(doc, "label_taps");
    ASSERT_NE(label, nullptr);
    EXPECT_STREQ((*label)["text"].GetString(), "taps: 2");
    const auto* tile = namedNode(doc, "drag_tile");
    ASSERT_NE(tile, nullptr);
    EXPECT_NEAR((*tile)["position"][0].GetDouble(), 700, 0.5);
    EXPECT_NEAR((*tile)["position"][1].GetDouble(), 300, 0.5);
    const auto& effects = doc["sounds"]["effects"];
    EXPECT_EQ(countOf(effects, CLICK_SOUND), 2);
    EXPECT_EQ(countOf(effects, DROP_SOUND), 1);

    // The picture shows the tile where the dump says it is: world y runs up, the image's down.
    SDL_Surface* raw = IMG_Load(path("shot.png").c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 984);
    EXPECT_EQ(shot->h, 1750);
    auto blueAt = [shot](int x, int y) {
        const auto* p = static_cast<const Uint8*>(shot->pixels) + y * shot->pitch + x * 4;
        return p[2] > p[0] + 80;
    };
    EXPECT_TRUE(blueAt(700, 1750 - 300));
    EXPECT_FALSE(blueAt(246, 1750 - 420)); // it left its start
    SDL_FreeSurface(shot);
}

TEST_F(ScriptedRun, AudioWithoutADeviceFallsBackAndStillPlays) {
    const ChildResult r = run("tapnode btn_demo\n"
                              "dump " +
                                  path("dump.json") + "\n",
                              {}, {{"SDL_AUDIODRIVER", "no-such-driver"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = dump("dump.json");
    ASSERT_TRUE(doc.IsObject());
    const auto& sounds = doc["sounds"];
    EXPECT_EQ(countOf(sounds["effects"], CLICK_SOUND), 1);
    EXPECT_TRUE(sounds["device"]["open"].GetBool());
    EXPECT_STREQ(sounds["device"]["driver"].GetString(), "dummy");
    EXPECT_EQ(sounds["device"]["effectsPlayed"].GetInt(), 1); // decoded and handed to the mixer
}

TEST_F(ScriptedRun, ClassicSceneStartsThePlayScreenWithItsSheets) {
    const ChildResult r = run("wait 0.1\ndump " + path("dump.json") + "\n", {"--scene", "classic"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("sheet missing"), std::string::npos) << r.err;
    const auto doc = dump("dump.json");
    ASSERT_TRUE(doc.IsObject());
    EXPECT_STREQ(doc["scene"].GetString(), "GameScene");
}

TEST_F(ScriptedRun, DraggingFromAnEmptySlotIsReportedAndTheRunGoesOn) {
    const ChildResult r =
        run("wait 0.5\ndragpiece 0 4 4\nwait 1\ndragpiece 0 4 4\ndump " + path("dump.json") + "\n",
            {"--scene", "classic"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("dragpiece 0: no piece to drag"), std::string::npos) << r.out;
    const auto doc = dump("dump.json");
    ASSERT_TRUE(doc.IsObject());
    EXPECT_TRUE(doc["screen"]["tray"][0].IsNull()) << "the first drag placed the piece";
}

// Names given on the command line are plain paths from where the program was started.
TEST_F(ScriptedRun, ScriptAndDataDirMayBeRelativeToTheWorkingDirectory) {
    std::ofstream(path("s.txt")) << "dump " + path("dump.json") + "\n";
    std::filesystem::create_directories(path("work"));
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(path("work"));
    const ChildResult r = runChild(BLOCKGAME_EXE,
                                   {"--headless", "--script", "../s.txt", "--data-dir", "rel", "--res-dir",
                                    BLOCKGAME_BUILD_RES_DIR, "--seed", "1"},
                                   {{"BLOCKGAME_TELEMETRY_URL", ""}});
    std::filesystem::current_path(before);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(dump("dump.json").IsObject());
    EXPECT_TRUE(std::filesystem::exists(path("work/rel/store.sqlite")));
}

struct BadScript {
    const char* script;
    int line;
    const char* says;
};

TEST_F(ScriptedRun, BadLineStopsTheRunWithStatusTwoNamingTheLine) {
    const BadScript cases[] = {
        {"wait 1\nfly 3 4\n", 2, "unknown command \"fly\""},
        {"# comment\n\ntap 10\n", 3, "takes 2 arguments"},
        {"wait soon\n", 1, "bad argument \"soon\""},
        {"wait 1e9\n", 1, "seconds must be from 0"},
        {"down 1e30 0\n", 1, "out of range"},
        {"host isRewardedReady perhaps\n", 1, "expected true or false"},
        {"callback rewardedClosed\n", 1, "needs its integer argument"},
        {"key best 2147483648\n", 1, "32-bit integer"},
        {"callback rewardedClosed 5000000000\n", 1, "32-bit integer"},
        {"hostcall showFireworks\n", 1, "unknown bridge call \"showFireworks\""},
        {"size 984x0\n", 1, "expected WxH"},
        {"seed 3\nscene classic\nwait 1\nscene demo\n", 4, "must come before every other command"},
        // Found only once the run is under way.
        {"wait 0.1\ntapnode no_such_node\n", 2, "no visible node named no_such_node"},
        {"wait 0.1\nwait 0.1\nslot 1\n", 3, "not a play screen"},
    };
    for (const BadScript& c : cases) {
        const ChildResult r = run(c.script);
        const std::string expected = "script.txt line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(r.status, 2) << c.script << r.err;
        EXPECT_NE(r.err.find(expected), std::string::npos) << c.script << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.script << r.err;
    }
}

TEST_F(ScriptedRun, BadCommandLineIsStatusTwo) {
    const char* cases[][2] = {{"--scene", "nowhere"}, {"--seed", "-4"}, {"--size", "0x100"}};
    for (const auto& c : cases) {
        const ChildResult r = runChild(BLOCKGAME_EXE, {"--headless", c[0], c[1]});
        EXPECT_EQ(r.status, 2) << c[0] << " " << c[1] << r.err;
    }
}

} // namespace
