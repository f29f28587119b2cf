// A first move-mode game of the real `blockgame`, headless: the tutorial's three placements, then
// a bot playing through the state dump and `dragpiece`, the whole script replayed from launch each
// turn (runs are repeatable). The bot fills the board without clearing where it can, so the game
// ends soon. After every tray the board must be the rules' board slid one step in the announced
// direction, with a new tray; the game ends in the results.

#include "board/rules/bitboard.hpp"
#include "child_process.hpp"
#include "movemode/rules/shift.hpp"
#include "support/harness.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int MAX_TURNS = 60;
// The middle piece onto (2, 1), the right one onto (7, 1), the third step's piece onto (4, 1).
constexpr const char* TUTORIAL = "wait 0.5\ndragpiece 1 2 1\nwait 1\ndragpiece 2 7 1\nwait 1.5\n"
                                 "dragpiece 1 4 1\nwait 1.5\n";

struct Screen {
    rules::Bitboard board = 0;
    std::vector<int> tray; // shape per slot, -1 for an empty slot
    int playState = 0;
    int direction = 0;
    int arrowsShown = 0, arrowDirection = 0;
    bool resultsShown = false;
    int slides = 0; // "moveDirection" lines in the log
    bool tutorial = false;
};

class MoveRun : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing_support::makeTempDir("blockgame-move-"); }
    void TearDown() override { testing_support::removeTree(dir_); }

    Screen play(const std::string& moves) {
        const std::string dump = dir_ + "/dump.json";
        // No ad cards over the board, and a lost game goes straight to the results.
        std::ofstream(dir_ + "/script.txt") << "host isLoadingAdReady false\nhost isRewardedReady false\n"
                                            << TUTORIAL << moves << "dump " << dump << "\n";
        testing_support::removeTree(dir_ + "/data");
        const auto r = desktop_test::runChild(BLOCKGAME_EXE,
                                              {"--headless", "--scene", "move", "--script",
                                               dir_ + "/script.txt", "--data-dir", dir_ + "/data",
                                               "--res-dir", BLOCKGAME_BUILD_RES_DIR, "--seed", "3"},
                                              {{"BLOCKGAME_TELEMETRY_URL", ""}});
        EXPECT_EQ(r.status, 0) << r.err;
        std::ifstream in(dump);
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        doc.Parse(text.str().c_str());
        Screen s;
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("screen")) {
            ADD_FAILURE() << "no screen in the dump:\n" << text.str();
            return s;
        }
        const auto& screen = doc["screen"];
        for (rapidjson::SizeType row = 0; row < screen["board"].Size(); ++row)
            for (rapidjson::SizeType col = 0; col < screen["board"][row].Size(); ++col)
                if (!screen["board"][row][col].IsNull()) s.board |= rules::cellBit(int(row), int(col));
        for (const auto& slot : screen["tray"].GetArray())
            s.tray.push_back(slot.IsNull() ? -1 : slot.GetInt());
        s.playState = screen["playState"].GetInt();
        s.tutorial = screen["noviceGuide"].GetBool();
        s.direction = screen["currentDirection"].GetInt();
        s.arrowsShown = screen["arrowsShown"].GetInt();
        s.arrowDirection = screen["arrowDirection"].GetInt();
        for (const auto& node : doc["nodes"].GetArray())
            s.resultsShown |= std::string(node["name"].GetString()) == "Gameover_subsys";
        for (std::size_t at = r.err.find("moveDirection"); at != std::string::npos;
             at = r.err.find("moveDirection", at + 1))
            ++s.slides;
        return s;
    }

    std::string dir_;
};

struct Move {
    int slot = -1, row = 0, column = 0;
};

// The first fitting placement that completes no line (slot, then row, then column), else the first
// fitting one.
Move fillingMove(const Screen& s) {
    Move any;
    for (int slot = 0; slot < int(s.tray.size()); ++slot) {
        if (s.tray[slot] < 0) continue;
        for (int i = 0; i < rules::kBoardCells; ++i) {
            const rules::Bitboard mask = rules::kOriginMasks[s.tray[slot]][i];
            if (!mask || (mask & s.board)) continue;
            const Move m{slot, i / rules::kBoardSize, i % rules::kBoardSize};
            if (rules::completeLines(s.board | mask).count() == 0) return m;
            if (any.slot < 0) any = m;
        }
    }
    return any;
}

int piecesIn(const Screen& s) {
    int n = 0;
    for (int shape : s.tray)
        n += shape >= 0;
    return n;
}

} // namespace

TEST_F(MoveRun, EveryTrayEndsInASlideAndTheGameInTheResults) {
    Screen s = play("");
    ASSERT_FALSE(s.tutorial) << "the tutorial is over";
    EXPECT_EQ(s.slides, 2) << "the tutorial's two trays ended in slides";
    EXPECT_EQ(s.direction, rules::DirectionRight) << "the tutorial always slides right";
    ASSERT_EQ(piecesIn(s), 3);
    std::string moves;
    int trays = 2;
    for (int turn = 0; turn < MAX_TURNS && s.playState != 7; ++turn) {
        const Move m = fillingMove(s);
        ASSERT_GE(m.slot, 0) << "a piece fits, so the game is not over";
        const int shape = s.tray[m.slot];
        const rules::Bitboard placed =
            rules::clearLines(s.board | rules::kOriginMasks[shape][m.row * rules::kBoardSize + m.column]);
        // The release, the draw 0.3 s later and its announcement, or the slide and the check.
        moves += "dragpiece " + std::to_string(m.slot) + " " + std::to_string(m.row) + " " +
                 std::to_string(m.column) + "\nwait 1\n";
        const Screen after = play(moves);
        SCOPED_TRACE("turn " + std::to_string(turn) + ": shape " + std::to_string(shape) + " at " +
                     std::to_string(m.row) + "," + std::to_string(m.column));
        switch (piecesIn(s)) {
        case 3:
            EXPECT_EQ(after.board, placed);
            break;
        case 2: // one piece left: a direction is drawn and every arrow of the board shows it
            EXPECT_EQ(after.board, placed);
            EXPECT_GE(after.direction, 1);
            EXPECT_LE(after.direction, 8);
            EXPECT_EQ(after.arrowsShown, 64);
            EXPECT_EQ(after.arrowDirection, after.direction);
            break;
        case 1: // the tray ran out: the board slid in the announced direction, a new tray came
            ++trays;
            EXPECT_EQ(after.board, rules::shiftBoard(placed, s.direction)) << "direction " << s.direction;
            EXPECT_EQ(after.slides, trays);
            EXPECT_EQ(piecesIn(after), 3);
            break;
        }
        s = after;
    }
    ASSERT_EQ(s.playState, 7) << "the board filled up within " << MAX_TURNS << " pieces";
    EXPECT_GE(trays, 4);
    const Screen end = play(moves + "wait 4\n");
    EXPECT_TRUE(end.resultsShown);
}
