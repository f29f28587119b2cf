// A first move-mode game of the real `blockgame`, headless: the tutorial's three placements, then
// a bot playing through the state dump and `dragpiece`, the whole script replayed from launch each
// turn (runs are repeatable). The bot fills the board without clearing where it can, so the game
// ends soon. After every tray the board must be the rules' board slid one step in the announced
// direction, with a new tray; the game ends in the results. And a game killed (SIGKILL) while its
// board slides resumes every cell.

#include "board/keys.hpp"
#include "board/rules/bitboard.hpp"
#include "board/saved_game.hpp"
#include "child_process.hpp"
#include "movemode/rules/shift.hpp"
#include "play_dump.hpp"
#include "support/harness.hpp"
#include "support/read_file.hpp"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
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
    bool tutorial = false, shifting = false;
};

using desktop_test::ChildResult;
const desktop_test::ChildEnv kQuiet = {{"BLOCKGAME_TELEMETRY_URL", ""}};

class MoveRun : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing_support::makeTempDir("blockgame-move-"); }
    void TearDown() override { testing_support::removeTree(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }
    // The move-mode screen at launch, on `script`, with this test's data folder.
    std::vector<std::string> args(const std::string& script) {
        std::ofstream(path("script.txt")) << script;
        return {"--headless",
                "--scene",
                "move",
                "--script",
                path("script.txt"),
                "--data-dir",
                path("data"),
                "--res-dir",
                BLOCKGAME_BUILD_RES_DIR,
                "--seed",
                "3"};
    }
    ChildResult run(const std::string& script) {
        const ChildResult r = desktop_test::runChild(BLOCKGAME_EXE, args(script), kQuiet);
        EXPECT_EQ(r.status, 0) << r.err;
        return r;
    }

    // A first game from launch: the tutorial, then `moves`.
    Screen play(const std::string& moves) {
        testing_support::removeTree(path("data"));
        // No ad cards over the board, and a lost game goes straight to the results.
        const ChildResult r = run(std::string("host isLoadingAdReady false\nhost isRewardedReady false\n") +
                                  TUTORIAL + moves + "dump " + path("dump.json") + "\n");
        Screen s = readDump(path("dump.json"));
        for (std::size_t at = r.err.find("moveDirection"); at != std::string::npos;
             at = r.err.find("moveDirection", at + 1))
            ++s.slides;
        return s;
    }

    static Screen readDump(const std::string& file) {
        const desktop_test::PlayDump d = desktop_test::readPlayDump(file);
        Screen s;
        s.board = d.board;
        s.tray = d.tray;
        s.playState = d.playState;
        if (!d.doc.HasMember("screen")) return s;
        const auto& screen = d.doc["screen"];
        s.tutorial = screen["noviceGuide"].GetBool();
        s.direction = screen["currentDirection"].GetInt();
        s.shifting = screen["shifting"].GetBool();
        s.arrowsShown = screen["arrowsShown"].GetInt();
        s.arrowDirection = screen["arrowDirection"].GetInt();
        for (const auto& node : d.doc["nodes"].GetArray())
            s.resultsShown |= std::string(node["name"].GetString()) == "Gameover_subsys";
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

std::string dragLine(const Move& m) {
    return "dragpiece " + std::to_string(m.slot) + " " + std::to_string(m.row) + " " +
           std::to_string(m.column) + "\n";
}

rules::Bitboard afterDrop(const Screen& s, const Move& m) {
    return rules::clearLines(s.board |
                             rules::kOriginMasks[s.tray[m.slot]][m.row * rules::kBoardSize + m.column]);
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
        const rules::Bitboard placed = afterDrop(s, m);
        // The release, the draw 0.3 s later and its announcement, or the slide and the check.
        moves += dragLine(m) + "wait 1\n";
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

namespace {

using testing_support::readFile;

// The saves a run's log announces, oldest first: each file's savedgame::summary.
std::vector<std::string> savesIn(const std::string& log) {
    static const std::string prefix = "saved game: ";
    std::vector<std::string> saves;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix)) saves.push_back(line.substr(prefix.size()));
    return saves;
}

} // namespace

// The last piece of a tray starts the slide; 0.15 s later the game is saved with the cells on
// their new squares; the game stops itself 0.3 s after the drop with that save on disk and is
// killed there, 0.4 s before the slide would have brought the tray. The next launch resumes the
// whole slid board and deals the tray.
TEST_F(MoveRun, KilledWhileTheBoardSlidesItResumesEveryCell) {
    {
        std::filesystem::create_directories(path("data")); // the tutorial done: the launch deals a game
        pf::KeyValueStore(path("data") + "/store.sqlite").setBool(keys::isFinishGuide1New.name, true);
    }
    run("host isLoadingAdReady false\nwait 0.5\ndump " + path("start.json") + "\nquit\n");
    Screen s = readDump(path("start.json"));
    ASSERT_FALSE(s.tutorial);
    ASSERT_EQ(piecesIn(s), 3);

    std::string script = "host isLoadingAdReady false\nwait 0.5\n";
    for (int piece = 0; piece < 2; ++piece) {
        const Move m = fillingMove(s);
        ASSERT_GE(m.slot, 0);
        script += dragLine(m) + "wait 1\n";
        s.board = afterDrop(s, m);
        s.tray[m.slot] = -1;
    }
    const Move last = fillingMove(s);
    ASSERT_GE(last.slot, 0);
    // The game stops itself 0.3 s after the last drop: past the slide's save (0.15 s) and before
    // the tray it brings (0.7 s), with that save on disk.
    script += "dump " + path("before.json") + "\n" + dragLine(last) + "wait 0.3\nstop\nwait 5\nquit\n";
    const std::string file = path("data") + "/specialqrnblockgame.json";

    desktop_test::Child game(BLOCKGAME_EXE, args(script), kQuiet);
    const pid_t pid = game.pid();
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the run ended before its stop:\n" << game.errSoFar();
    const std::string log = game.errSoFar();
    ::kill(pid, SIGKILL);
    const ChildResult killed = game.wait();
    ASSERT_EQ(killed.signal, SIGKILL) << killed.err;
    ASSERT_NE(log.find("script: stopped, every save on disk"), std::string::npos) << log;
    const std::size_t slide = log.find("moveDirection");
    ASSERT_NE(slide, std::string::npos) << log;
    const std::vector<std::string> during = savesIn(log.substr(slide));
    ASSERT_EQ(during.size(), 1u) << "no refill yet";
    EXPECT_EQ(savedgame::summary(readFile(file)), during.front()) << "the file holds the save announced";

    const Screen before = readDump(path("before.json"));
    ASSERT_EQ(before.board, s.board) << "the run played the moves it was given";
    const rules::Bitboard slid = rules::shiftBoard(afterDrop(before, last), before.direction);
    const savedgame::ReadResult saved = savedgame::fromText(readFile(file));
    rules::Bitboard savedBoard = 0;
    for (const savedgame::Cell& c : saved.game.boards)
        savedBoard |= rules::cellBit(c.row, c.column);
    EXPECT_EQ(savedBoard, slid) << "the file holds every cell, the sliding ones on their new squares";
    EXPECT_TRUE(saved.game.blocks.empty()) << "saved inside the slide, before its tray";

    run("host isLoadingAdReady false\nwait 0.5\ndump " + path("after.json") + "\nquit\n");
    const Screen after = readDump(path("after.json"));
    EXPECT_EQ(after.board, slid);
    EXPECT_EQ(piecesIn(after), 3) << "the tray the slide never brought";
    EXPECT_EQ(after.playState, 6);
    EXPECT_FALSE(after.shifting);
}

// From launch, as a player meets it: the home screen's move button opens the move-mode screen, on
// its first visit with its tutorial and its own music.
TEST_F(MoveRun, TheHomeScreensMoveButtonOpensTheMoveModeScreen) {
    const std::string dump = path("home.json");
    std::ofstream(path("script.txt"))
        << "host isLoadingAdReady false\nwait 6\ntapnode btn_crazymove\nwait 2\ndump " << dump << "\nquit\n";
    const ChildResult r = desktop_test::runChild(BLOCKGAME_EXE,
                                                 {"--headless", "--script", path("script.txt"), "--data-dir",
                                                  path("data"), "--res-dir", BLOCKGAME_BUILD_RES_DIR},
                                                 kQuiet);
    ASSERT_EQ(r.status, 0) << r.err;
    const desktop_test::PlayDump d = desktop_test::readPlayDump(dump);
    ASSERT_TRUE(d.doc.HasMember("scene"));
    EXPECT_STREQ(d.doc["scene"].GetString(), "SpecialLevelGameScene");
    EXPECT_TRUE(d.doc["screen"]["noviceGuide"].GetBool());
    EXPECT_EQ(d.tray, (std::vector<int>{-1, 9, 1})) << "the tutorial's first tray";
    EXPECT_STREQ(d.doc["sounds"]["music"][d.doc["sounds"]["music"].Size() - 1].GetString(),
                 "res/sound/bgm2.mp3");
}
