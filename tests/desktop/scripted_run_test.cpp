// Whole runs of the `blockgame` executable, headless, driven by scripts as CI and bots drive it.

#include "desktop/script.hpp"
#include "run_fixture.hpp"
#include "support/local_http_server.hpp"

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

// From launch: the loading screen, the home screen once the host is ready, the classic game one
// second after its button, and a background ad break after a long absence.
TEST_F(ScriptedRun, FromLaunchTheHomeScreenOpensTheClassicGame) {
    const ChildResult r = run("\xEF\xBB\xBFwait 0.5\r\n" // as a text editor on another system may save it
                              "dump " +
                              path("loading.json") +
                              "\n"
                              "wait 1.5   # the bar, the host, the home screen's entrance\n"
                              "dump " +
                              path("home.json") +
                              "\n"
                              "screenshot " +
                              path("home.png") +
                              "\n"
                              "background 12\n"
                              "wait 2\n"
                              "tapnode ad_close   # the background ad the host shows\n"
                              "tapnode btn_classic\n"
                              "wait 1.2\n"
                              "dump " +
                              path("play.json") +
                              "\n"
                              "quit\n");
    ASSERT_EQ(r.status, 0) << r.err;
    // The resources were found where --res-dir points, and no driver spoke on its own.
    EXPECT_EQ(r.err.find("not found"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ALSA"), std::string::npos) << r.err;

    const auto loading = dump("loading.json");
    ASSERT_TRUE(loading.IsObject());
    EXPECT_STREQ(loading["scene"].GetString(), "LoadingScene");
    EXPECT_GT(loading["screen"]["percent"].GetDouble(), 0);

    const auto home = dump("home.json");
    ASSERT_TRUE(home.IsObject());
    EXPECT_STREQ(home["scene"].GetString(), "HomeScene");
    ASSERT_EQ(home["sceneStack"].Size(), 2u);
    EXPECT_STREQ(home["sceneStack"][0].GetString(), "LoadingScene");
    const auto* best = namedNode(home, "lb_classic_best");
    ASSERT_NE(best, nullptr);
    EXPECT_STREQ((*best)["text"].GetString(), "0");
    EXPECT_EQ(home["keys"]["openAppTimes11"].GetInt(), 1);
    EXPECT_FALSE(home["keys"]["isFirstOpen"].GetBool());

    const auto play = dump("play.json");
    ASSERT_TRUE(play.IsObject());
    EXPECT_STREQ(play["scene"].GetString(), "GameScene");
    ASSERT_EQ(play["sceneStack"].Size(), 2u);
    EXPECT_EQ(countOf(play["sounds"]["effects"], CLICK_SOUND), 1);
    int backgroundAds = 0;
    for (const auto& call : play["hostCalls"].GetArray())
        backgroundAds += std::string(call["method"].GetString()) == "showBackgroundAd";
    EXPECT_EQ(backgroundAds, 1);

    // The picture is the home screen: not one flat colour.
    SDL_Surface* raw = IMG_Load(path("home.png").c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, 984);
    EXPECT_EQ(shot->h, 1750);
    const auto* pixels = static_cast<const Uint32*>(shot->pixels);
    int differing = 0;
    for (int y = 0; y < shot->h; y += 25)
        for (int x = 0; x < shot->w; x += 25)
            differing += pixels[y * (shot->pitch / 4) + x] != pixels[0];
    EXPECT_GT(differing, 100);
    SDL_FreeSurface(shot);
}

TEST_F(ScriptedRun, AudioWithoutADeviceFallsBackAndStillPlays) {
    const ChildResult r = run("wait 2\n"
                              "tapnode Button_rank\n"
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

// SDL_mixer and libcurl are opened while the game runs: where the files by their names are not
// libraries, the game still reaches its home screen and plays, silent and sending nothing, and each
// is said once in the log.
TEST_F(ScriptedRun, WithoutTheMixerOrCurlLibraryTheGamePlaysSilentAndSendsNothing) {
    const std::string broken = path("broken-libraries");
    std::filesystem::create_directories(broken);
    for (const char* file : {"libSDL2_mixer-2.0.so.0", "libcurl.so.4"})
        std::ofstream(broken + "/" + file) << "not a library";
    testing_support::LocalHttpServer server;
    const ChildResult r = run("wait 2\ntapnode Button_rank\ndump " + path("dump.json") + "\n", {},
                              {{"LD_LIBRARY_PATH", broken}, {"BLOCKGAME_TELEMETRY_URL", server.baseUrl()}});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err;
    for (const char* said :
         {"audio stays silent: cannot open libSDL2_mixer-2.0.so.0", "http: cannot use libcurl.so.4"}) {
        std::size_t lines = 0;
        for (std::size_t at = r.err.find(said); at != std::string::npos; at = r.err.find(said, at + 1))
            ++lines;
        EXPECT_EQ(lines, 1u) << said << "\n" << r.err;
    }
    const auto doc = dump("dump.json");
    ASSERT_TRUE(doc.IsObject());
    const auto& sounds = doc["sounds"];
    EXPECT_EQ(countOf(sounds["effects"], CLICK_SOUND), 1); // the home screen's button still asked for it
    EXPECT_FALSE(sounds["device"]["open"].GetBool());
    EXPECT_EQ(sounds["device"]["effectsPlayed"].GetInt(), 0);
    EXPECT_TRUE(server.targets().empty());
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
        {"seed 3\nscene classic\nwait 1\nscene app\n", 4, "must come before every other command"},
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
    const char* cases[][2] = {{"--scene", "nowhere"}, {"--seed", "-4"}, {"--size", "0x100"},
                              {"--marks", "x"},       {"--bot", "0"},   {"--mode", "sideways"},
                              {"--journal", "j.txt"}};
    for (const auto& c : cases) {
        const ChildResult r = runChild(BLOCKGAME_EXE, {"--headless", c[0], c[1]});
        EXPECT_EQ(r.status, 2) << c[0] << " " << c[1] << r.err;
    }
}

} // namespace

// The README's screenshot scripts stay runnable as the language changes, and write their pictures
// into build/screenshots/, never over the tracked ones in docs/.
TEST(ScreenshotScripts, ParseAndWriteOnlyIntoTheirOwnFolder) {
    int scripts = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BLOCKGAME_SOURCE_DIR "/docs/screenshots")) {
        if (entry.path().extension() != ".txt") continue;
        SCOPED_TRACE(entry.path().filename().string());
        ++scripts;
        const desktop::Script script = desktop::parseScript(testing_support::readFile(entry.path()));
        ASSERT_EQ(script.errorLine, 0) << script.error;
        int shots = 0;
        for (const desktop::Command& c : script.commands)
            if (c.op == desktop::Op::Screenshot) {
                ++shots;
                EXPECT_TRUE(c.name.starts_with("build/screenshots/")) << c.name;
            }
        EXPECT_GT(shots, 0);
    }
    EXPECT_EQ(scripts, 3) << "start, move and game_over";
}
