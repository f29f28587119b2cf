// A whole classic game through the real `blockgame`, headless, with the desktop host's ads: a bot
// plays badly until nothing fits, takes the revive by watching the rewarded ad to its end, plays
// on until it loses again, sees the result panel with the rating invitation (its third record)
// instead of the game-over ad, and plays again. Each step replays the script from launch.

#include "board/rules/bitboard.hpp"
#include "run_fixture.hpp"

#include <string>
#include <vector>

using namespace desktop_test;

namespace {

constexpr int MAX_TURNS = 60;

// The setting of the run: straight onto the classic screen, no loading ad over the board, and two
// records already set, so this game's is the third.
const std::string START = "scene classic\n"
                          "key breakScoreCount 2\n"
                          "host isLoadingAdReady false\n"
                          "wait 0.5\n";

class GameOverRun : public ScriptedRun {
protected:
    // Replays everything so far and dumps the end.
    rapidjson::Document replay(const std::string& moves) {
        testing_support::removeTree(path("data")); // every replay starts from a first launch...
        skipTutorial();                            // ...past the tutorial
        const ChildResult r = run(START + moves + "dump " + path("d.json") + "\n");
        EXPECT_EQ(r.status, 0) << r.err;
        return dump("d.json");
    }

    // Moves that complete no line, scattered, until the screen says the game is over; appended to
    // `moves`. False when the bot ran out of turns.
    bool playToALoss(std::string& moves) {
        for (int turn = 0; turn < MAX_TURNS; ++turn) {
            const rapidjson::Document d = replay(moves);
            const auto& screen = d["screen"];
            if (screen["playState"].GetInt() == 7) return true;
            rules::Bitboard board = 0;
            for (rapidjson::SizeType r = 0; r < screen["board"].Size(); ++r)
                for (rapidjson::SizeType c = 0; c < screen["board"][r].Size(); ++c)
                    if (!screen["board"][r][c].IsNull()) board |= rules::cellBit(int(r), int(c));
            int bestKey = 1 << 30, slot = -1, cell = 0;
            for (rapidjson::SizeType s = 0; s < screen["tray"].Size(); ++s) {
                if (screen["tray"][s].IsNull()) continue;
                for (int i = 0; i < rules::kBoardCells; ++i) {
                    const rules::Bitboard mask = rules::kOriginMasks[screen["tray"][s].GetInt()][i];
                    if (!mask || (mask & board)) continue;
                    const int key =
                        rules::completeLines(board | mask).count() * 100 + (i * 37 + turn * 5) % 17;
                    if (key < bestKey) bestKey = key, slot = int(s), cell = i;
                }
            }
            if (slot < 0) return false; // nothing fits yet the screen plays on
            moves += "dragpiece " + std::to_string(slot) + " " + std::to_string(cell / rules::kBoardSize) +
                     " " + std::to_string(cell % rules::kBoardSize) + "\nwait 1\n";
        }
        return false;
    }

    static std::vector<std::string> popups(const rapidjson::Document& d) {
        std::vector<std::string> names;
        for (const auto& p : d["screen"]["popups"].GetArray())
            names.emplace_back(p["popup"].GetString());
        return names;
    }
    static int key(const rapidjson::Document& d, const char* name, int fallback) {
        return d["keys"].HasMember(name) ? d["keys"][name].GetInt() : fallback;
    }
};

TEST_F(GameOverRun, ReviveByRewardedAdThenTheResultsWithTheRatingInvitationThenPlayAgain) {
    std::string moves;
    ASSERT_TRUE(playToALoss(moves)) << "the bot never lost";

    moves += "wait 1\n";
    const rapidjson::Document offer = replay(moves);
    EXPECT_EQ(popups(offer), std::vector<std::string>{"continue"});
    EXPECT_TRUE(offer["screen"]["continueCountdown"].IsNumber());

    moves += "tapnode btn_n_ad\nwait 3.7\n"; // the ad runs its 3 s; the revive comes 0.5 s later
    const rapidjson::Document revived = replay(moves);
    EXPECT_EQ(revived["screen"]["playState"].GetInt(), 6);
    EXPECT_EQ(key(revived, "reLifeCount", 0), 1);
    EXPECT_TRUE(popups(revived).empty());
    for (const auto& slot : revived["screen"]["tray"].GetArray())
        EXPECT_FALSE(slot.IsNull());

    ASSERT_TRUE(playToALoss(moves)) << "the bot never lost the revived game";
    moves += "wait 1\n";
    const rapidjson::Document straight = replay(moves);
    // No second offer; the banner of the record this game set is up.
    EXPECT_EQ(popups(straight), std::vector<std::string>{"newRecord"});
    EXPECT_EQ(key(straight, "reLifeCount", -1), 0);
    EXPECT_EQ(key(straight, "gameLevel11", 1), 2);

    moves += "wait 3\n";
    const rapidjson::Document results = replay(moves);
    const std::vector<std::string> shown = popups(results);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "result"), shown.end());
    EXPECT_NE(std::find(shown.begin(), shown.end(), "rating"), shown.end());
    EXPECT_EQ(key(results, "breakScoreCount", 0), 3);
    EXPECT_EQ(countOf(results["host"]["adsShown"], "gameOver"), 0);

    moves += "tapnode btn_no_thanks\nwait 1\ntapnode btn_result\nwait 1\n";
    const rapidjson::Document again = replay(moves);
    EXPECT_EQ(again["screen"]["playState"].GetInt(), 6);
    EXPECT_EQ(again["screen"]["score"].GetInt(), 0);
    // The screen never hides the banner: its own animation has taken it off the screen.
    EXPECT_EQ(popups(again), std::vector<std::string>{"newRecord"});
    for (const auto& row : again["screen"]["board"].GetArray())
        for (const auto& cell : row.GetArray())
            EXPECT_TRUE(cell.IsNull());
}

} // namespace
