// The whole application as a player meets it, in one headless run of the real program: the
// loading screen, the home screen, a few moves of the classic game, the settings' way home and
// back into the game, two trips to the background (10 s: nothing; 11 s: an ad break), then the
// move mode, which is played in a second launch on the same data once its screen is in the build.

#include "run_fixture.hpp"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <string>
#include <vector>

namespace {

using desktop_test::ChildResult;
using desktop_test::namedNode;
using desktop_test::ScriptedRun;

int callsOf(const rapidjson::Value& doc, const std::string& method) {
    int n = 0;
    for (const auto& call : doc["hostCalls"].GetArray())
        n += call["method"].GetString() == method;
    return n;
}

std::string json(const rapidjson::Value& value) {
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> writer(text);
    value.Accept(writer);
    return text.GetString();
}

std::vector<std::string> stackOf(const rapidjson::Value& doc) {
    std::vector<std::string> names;
    for (const auto& s : doc["sceneStack"].GetArray())
        names.emplace_back(s.GetString());
    return names;
}

std::string labelText(const rapidjson::Document& doc, const std::string& name) {
    const auto* node = namedNode(doc, name);
    return node && node->HasMember("text") ? (*node)["text"].GetString() : "(no " + name + ")";
}

int filledCells(const rapidjson::Value& board) {
    int n = 0;
    for (const auto& row : board.GetArray())
        for (const auto& cell : row.GetArray())
            n += !cell.IsNull();
    return n;
}

// Both modes' first games start with their tutorials; these runs play the games proper.
// A returning player: past both tutorials and past the first start (which has no loading ad).
const std::string RETURNING = "key isFirstOpen false\nkey isFinishGuide true\nkey isFinishGuide1New true\n";

using Board = std::vector<std::vector<int>>; // 0 for an empty cell

Board boardOf(const rapidjson::Value& board) {
    Board b;
    for (const auto& row : board.GetArray()) {
        b.emplace_back();
        for (const auto& cell : row.GetArray())
            b.back().push_back(cell.IsNull() ? 0 : cell.GetInt());
    }
    return b;
}

// `b` moved one cell by (rows, columns), wrapping round the edges.
Board slid(const Board& b, int rows, int columns) {
    const int n = int(b.size());
    Board out(b.size(), std::vector<int>(b.size()));
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            out[std::size_t((r + rows + n) % n)][std::size_t((c + columns + n) % n)] =
                b[std::size_t(r)][std::size_t(c)];
    return out;
}

const std::vector<std::string> HOME_STACK = {"LoadingScene", "HomeScene"};
const std::vector<std::string> CLASSIC_STACK = {"LoadingScene", "GameScene"};

TEST_F(ScriptedRun, FromLaunchThroughBothModesHomeAndBackAndTheBackground) {
    auto dumpLine = [this](const char* name) { return "dump " + path(name) + "\n"; };
    const std::string home = "tapnode btn_pause\nwait 0.6\ntapnode btn_home\nwait 1.5\n";
    const ChildResult r =
        run(RETURNING + "wait 0.5\n" + dumpLine("loading.json") + "wait 1.5\n" + dumpLine("home.json") +
            "tapnode btn_classic\n"
            "wait 3.5\n" // the entrance, then the loading ad on the first play screen
            "tapnode ad_close\n" +
            dumpLine("classic.json") +
            // With seed 1 all three pieces of the first tray fit here.
            "dragpiece 0 1 5\nwait 1\ndragpiece 1 4 2\nwait 1\ndragpiece 2 6 5\nwait 1\n" +
            dumpLine("played.json") + home + dumpLine("home2.json") + "tapnode btn_classic\nwait 1.5\n" +
            dumpLine("back.json") + home + "background 10\nwait 0.5\n" + dumpLine("away10.json") +
            "background 11\nwait 0.5\n" + dumpLine("away11.json") + "wait 1.5\n" + dumpLine("adbreak.json") +
            "tapnode ad_close\n"
            "tapnode btn_crazymove\nwait 1.5\n" +
            dumpLine("move.json"));
    ASSERT_EQ(r.status, 0) << r.err;

    const auto loading = dump("loading.json");
    ASSERT_TRUE(loading.IsObject());
    EXPECT_STREQ(loading["scene"].GetString(), "LoadingScene");
    EXPECT_GT(loading["screen"]["percent"].GetDouble(), 0);
    EXPECT_LT(loading["screen"]["percent"].GetDouble(), 100);

    const auto first = dump("home.json");
    ASSERT_TRUE(first.IsObject());
    EXPECT_EQ(stackOf(first), HOME_STACK);
    EXPECT_EQ(labelText(first, "lb_classic_best"), "0");
    EXPECT_EQ(callsOf(first, "showBanner"), 0) << "the first home screen asks for no banner";

    const auto classic = dump("classic.json");
    ASSERT_TRUE(classic.IsObject());
    EXPECT_EQ(stackOf(classic), CLASSIC_STACK);
    EXPECT_EQ(callsOf(classic, "showLoadingAd"), 1);
    EXPECT_TRUE(classic["host"]["ad"].IsNull()) << "the loading ad was closed";
    EXPECT_EQ(classic["screen"]["score"].GetInt(), 0);
    EXPECT_EQ(filledCells(classic["screen"]["board"]), 0);

    // Three placements: points for every cell placed, a new tray dealt.
    const auto played = dump("played.json");
    ASSERT_TRUE(played.IsObject());
    const int score = played["screen"]["score"].GetInt();
    EXPECT_GT(score, 0);
    EXPECT_EQ(filledCells(played["screen"]["board"]), score) << "no line was cleared: a point a cell";
    for (const auto& piece : played["screen"]["tray"].GetArray())
        EXPECT_FALSE(piece.IsNull()) << "the emptied tray is dealt again";

    // Home through the settings: a new home screen in place of the game, the banner, the new best.
    const auto second = dump("home2.json");
    ASSERT_TRUE(second.IsObject());
    EXPECT_EQ(stackOf(second), HOME_STACK);
    EXPECT_EQ(callsOf(second, "showBanner"), callsOf(played, "showBanner") + 1);
    EXPECT_EQ(labelText(second, "lb_classic_best"), std::to_string(score));

    // Back into the classic game: it goes on where it was left.
    const auto back = dump("back.json");
    ASSERT_TRUE(back.IsObject());
    EXPECT_EQ(stackOf(back), CLASSIC_STACK);
    EXPECT_EQ(back["screen"]["score"].GetInt(), score);
    EXPECT_EQ(json(back["screen"]["board"]), json(played["screen"]["board"]));
    EXPECT_EQ(json(back["screen"]["tray"]), json(played["screen"]["tray"]));
    EXPECT_EQ(callsOf(back, "showLoadingAd"), 1) << "the loading ad shows once a run";

    // 10 s away: nothing. 11 s away: the ad break's dialog, then the host's background ad.
    const auto away10 = dump("away10.json");
    const auto away11 = dump("away11.json");
    const auto adbreak = dump("adbreak.json");
    ASSERT_TRUE(away10.IsObject() && away11.IsObject() && adbreak.IsObject());
    EXPECT_STREQ(away10["scene"].GetString(), "HomeScene");
    EXPECT_EQ(namedNode(away10, "adbreak"), nullptr);
    EXPECT_NE(namedNode(away11, "adbreak"), nullptr);
    EXPECT_EQ(callsOf(away11, "showBackgroundAd"), 0) << "the dialog shows 1.6 s first";
    EXPECT_EQ(callsOf(adbreak, "showBackgroundAd"), 1);
    ASSERT_TRUE(adbreak["host"]["ad"].IsObject());
    EXPECT_STREQ(adbreak["host"]["ad"]["kind"].GetString(), "background");
    EXPECT_EQ(namedNode(adbreak, "adbreak"), nullptr) << "the dialog goes when the ad comes";

    const auto move = dump("move.json");
    ASSERT_TRUE(move.IsObject());
    if (std::string(move["scene"].GetString()) != "SpecialLevelGameScene") {
        // A build without the move-mode screen: its button leaves the home screen as it was.
        EXPECT_STREQ(move["scene"].GetString(), "HomeScene");
        EXPECT_EQ(stackOf(move), HOME_STACK);
        return;
    }
    EXPECT_EQ(stackOf(move), (std::vector<std::string>{"LoadingScene", "SpecialLevelGameScene"}));

    // The move mode, in a second launch on the same data: the visit of the first run goes on; two
    // placements, then the third empties the tray and the board slides; home with its best.
    const ChildResult again = run(
        "host isLoadingAdReady false\nwait 2\ntapnode btn_crazymove\nwait 1.5\n" + dumpLine("move0.json") +
        "dragpiece 0 1 5\nwait 1\ndragpiece 1 4 2\nwait 1\n" + dumpLine("move2.json") +
        "dragpiece 2 6 5\nwait 2\n" + dumpLine("move3.json") + home + dumpLine("home3.json"));
    ASSERT_EQ(again.status, 0) << again.err;
    const auto move0 = dump("move0.json");
    const auto move2 = dump("move2.json");
    const auto move3 = dump("move3.json");
    const auto third = dump("home3.json");
    ASSERT_TRUE(move0.IsObject() && move2.IsObject() && move3.IsObject() && third.IsObject());
    EXPECT_STREQ(move0["scene"].GetString(), "SpecialLevelGameScene");
    EXPECT_EQ(move0["keys"]["openAppTimes11"].GetInt(), 2);
    EXPECT_EQ(json(move0["screen"]["tray"]), json(move["screen"]["tray"])) << "the saved move-mode game";

    // Every cell of the board before the last placement is found one cell away, all in one direction.
    const Board before = boardOf(move2["screen"]["board"]), after = boardOf(move3["screen"]["board"]);
    auto within = [](const Board& part, const Board& whole) {
        for (std::size_t row = 0; row < part.size(); ++row)
            for (std::size_t col = 0; col < part.size(); ++col)
                if (part[row][col] && part[row][col] != whole[row][col]) return false;
        return true;
    };
    EXPECT_GT(filledCells(move2["screen"]["board"]), 0);
    EXPECT_FALSE(within(before, after)) << "the board stayed where it was";
    int directions = 0;
    for (int rows = -1; rows <= 1; ++rows)
        for (int columns = -1; columns <= 1; ++columns)
            directions += (rows || columns) && within(slid(before, rows, columns), after);
    EXPECT_EQ(directions, 1) << json(move2["screen"]["board"]) << "\n" << json(move3["screen"]["board"]);
    for (const auto& piece : move3["screen"]["tray"].GetArray())
        EXPECT_FALSE(piece.IsNull()) << "dealt again after the slide";

    const int moveScore = move3["screen"]["score"].GetInt();
    EXPECT_GT(moveScore, 0);
    EXPECT_EQ(stackOf(third), HOME_STACK);
    EXPECT_EQ(labelText(third, "lb_subs_best"), std::to_string(moveScore));
    EXPECT_EQ(labelText(third, "lb_classic_best"), std::to_string(score)) << "each mode keeps its own best";
}

// The start-up benchmark times the launch from outside by these lines.
TEST_F(ScriptedRun, MarksSayWhenEachScreenIsFirstDrawn) {
    const ChildResult r = run("wait 1.5\n", {"--marks", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("drawn LoadingScene 1\n"), 0u) << r.out;
    const auto home = r.out.find("drawn HomeScene ");
    ASSERT_NE(home, std::string::npos) << r.out;
    EXPECT_GT(std::stol(r.out.substr(home + 16)), 67) << "after the bar's 67 steps";
    EXPECT_EQ(r.out.find("drawn", home + 1), std::string::npos) << "each screen once";
}

} // namespace
