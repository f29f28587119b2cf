// A bot plays the classic screen through the real `blockgame` executable, headless, the way a
// player would: it reads the state dump, picks a move with the pure rules, drags the piece there
// with `dragpiece`, and replays the whole script from launch each turn (runs are repeatable). The
// screen must agree with the rules about where pieces land, which lines clear and when it is over.

#include "board/rules/bitboard.hpp"
#include "child_process.hpp"
#include "play_dump.hpp"
#include "run_fixture.hpp"
#include "support/harness.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* SEED = "7";
constexpr int MAX_TURNS = 40;

struct Screen {
    rules::Bitboard board = 0;
    std::vector<int> tray; // shape per slot, -1 for an empty slot
    long long score = 0;
    int playState = 0;
};

Screen fromDump(const desktop_test::PlayDump& d) {
    return {d.board, d.tray, d.score, d.playState};
}

struct Move {
    int slot = -1, row = 0, column = 0, lines = -1;
};

class ClassicBot : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing_support::makeTempDir("blockgame-bot-"); }
    void TearDown() override { testing_support::removeTree(dir_); }

    // Runs the moves so far from launch and reads the screen at the end.
    Screen play(const std::string& moves) {
        const std::string dump = dir_ + "/dump.json";
        // No loading ad: its full-screen card would take the bot's touches.
        std::ofstream(dir_ + "/script.txt") << "host isLoadingAdReady false\nwait 0.5\n"
                                            << moves << "dump " << dump << "\n";
        testing_support::removeTree(dir_ + "/data");
        desktop_test::skipTutorial(dir_ + "/data");
        const auto r = desktop_test::runChild(BLOCKGAME_EXE,
                                              {"--headless", "--scene", "classic", "--script",
                                               dir_ + "/script.txt", "--data-dir", dir_ + "/data",
                                               "--res-dir", BLOCKGAME_BUILD_RES_DIR, "--seed", SEED},
                                              {{"BLOCKGAME_TELEMETRY_URL", ""}});
        EXPECT_EQ(r.status, 0) << r.err;
        return fromDump(desktop_test::readPlayDump(dump));
    }

    std::string dir_;
};

// The fitting placement that completes the most lines; ties go to the lowest slot, row, column.
Move bestMove(const Screen& s) {
    Move best;
    for (int slot = 0; slot < int(s.tray.size()); ++slot) {
        if (s.tray[slot] < 0) continue;
        for (int i = 0; i < rules::kBoardCells; ++i) {
            const rules::Bitboard mask = rules::kOriginMasks[s.tray[slot]][i];
            if (!mask || (mask & s.board)) continue;
            const int lines = rules::completeLines(s.board | mask).count();
            if (lines > best.lines) best = {slot, i / rules::kBoardSize, i % rules::kBoardSize, lines};
        }
    }
    return best;
}

} // namespace

TEST_F(ClassicBot, PlaysUntilItClearsLinesAndTheScreenFollowsTheRules) {
    Screen s = play("");
    ASSERT_EQ(s.tray.size(), 3u);
    std::string moves;
    int cleared = 0;
    for (int turn = 0; turn < MAX_TURNS && cleared < 2; ++turn) {
        const Move m = bestMove(s);
        if (m.slot < 0) break; // nothing fits: the screen must say so below
        const int shape = s.tray[m.slot];
        const rules::Bitboard placed =
            s.board | rules::kOriginMasks[shape][m.row * rules::kBoardSize + m.column];
        moves += "dragpiece " + std::to_string(m.slot) + " " + std::to_string(m.row) + " " +
                 std::to_string(m.column) + "\nwait 1.5\n";
        const Screen after = play(moves);
        SCOPED_TRACE("turn " + std::to_string(turn) + ": shape " + std::to_string(shape) + " at " +
                     std::to_string(m.row) + "," + std::to_string(m.column));
        EXPECT_EQ(after.board, rules::clearLines(placed)) << "the board is the rules' board after the move";
        EXPECT_GT(after.score, s.score);
        if (m.lines > 0) ++cleared;
        s = after;
    }
    EXPECT_EQ(cleared, 2) << "the bot found two clearing moves";
}

namespace {

// Any fitting placement, drawn at random: a player who does not plan, so the game ends soon.
Move randomMove(const Screen& s, std::mt19937& engine) {
    std::vector<Move> moves;
    for (int slot = 0; slot < int(s.tray.size()); ++slot) {
        if (s.tray[slot] < 0) continue;
        for (int i = 0; i < rules::kBoardCells; ++i)
            if (rules::shapeFitsAtOrigin(s.board, s.tray[slot], i / rules::kBoardSize, i % rules::kBoardSize))
                moves.push_back({slot, i / rules::kBoardSize, i % rules::kBoardSize, 0});
    }
    if (moves.empty()) return {};
    return moves[engine() % moves.size()];
}

} // namespace

// One move per launch on the same data folder: every launch resumes the board and the tray the
// last one left, and the game goes on from its first deal until no piece fits anywhere.
TEST_F(ClassicBot, PlaysAGameToItsEndQuittingAndRelaunchingAfterEveryMove) {
    const std::string data = dir_ + "/data", first = dir_ + "/first.json", last = dir_ + "/last.json";
    auto launch = [&](const std::string& moves) {
        std::ofstream(dir_ + "/script.txt", std::ios::trunc)
            << "dump " << first << "\nwait 0.5\n"
            << moves << "wait 1.0\ndump " << last << "\nquit\n";
        const auto r =
            desktop_test::runChild(BLOCKGAME_EXE,
                                   {"--headless", "--scene", "classic", "--script", dir_ + "/script.txt",
                                    "--data-dir", data, "--res-dir", BLOCKGAME_BUILD_RES_DIR, "--seed", SEED},
                                   {{"BLOCKGAME_TELEMETRY_URL", ""}});
        EXPECT_EQ(r.status, 0) << r.err;
        return std::pair{fromDump(desktop_test::readPlayDump(first)),
                         fromDump(desktop_test::readPlayDump(last))};
    };
    std::mt19937 engine(5);
    desktop_test::skipTutorial(data);
    Screen s = launch("").second; // the first deal
    ASSERT_EQ(s.tray.size(), 3u);
    int turns = 0, launches = 0;
    for (bool over = false; !over && turns < 200; ++launches) {
        // One to three moves this launch, played out with the rules; the launch must agree.
        Screen planned = s;
        std::string moves;
        const int want = 1 + int(engine() % 3);
        for (int k = 0; k < want; ++k) {
            const Move m = randomMove(planned, engine);
            if (m.slot < 0) break;
            planned.board = rules::clearLines(
                planned.board |
                rules::kOriginMasks[planned.tray[m.slot]][m.row * rules::kBoardSize + m.column]);
            planned.tray[m.slot] = -1;
            moves += "dragpiece " + std::to_string(m.slot) + " " + std::to_string(m.row) + " " +
                     std::to_string(m.column) + "\nwait 0.3\n";
            ++turns;
        }
        over = moves.empty();
        SCOPED_TRACE("launch " + std::to_string(launches) + ", turn " + std::to_string(turns));
        const auto [resumed, after] = launch(moves);
        ASSERT_EQ(resumed.board, s.board) << "the relaunch resumes the board";
        ASSERT_EQ(resumed.tray, s.tray) << "and the tray's shapes";
        ASSERT_EQ(after.board, planned.board);
        s = after;
    }
    std::cout << turns << " moves over " << launches << " launches\n";
    EXPECT_GT(turns, 3);
    EXPECT_LT(turns, 200) << "a random game ends";
    EXPECT_EQ(s.playState, 7) << "no piece fits: the game is over";
}
