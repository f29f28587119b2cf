// A scripted game of the real `blockgame`, killed (SIGKILL) at random moments and started again
// on the same data folder, many times over: the saved game always parses, holds the last game the
// run meant to save or the one before it (a write cut short), and the next start resumes exactly
// that board and tray. Runs BLOCKGAME_KILL_RUNS kills (30 unless set; README: 200 for the long run).

#include "board/saved_game.hpp"
#include "support/harness.hpp"
#include "support/read_file.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <poll.h>
#include <random>
#include <rapidjson/document.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

using testing_support::readFile;

// Runs blockgame and kills it `killAfter` after it starts, or after `startedFile` appears when one
// is named (a zero `killAfter`: it runs to its end); answers its standard error as far as it got.
std::string runAndKill(const std::vector<std::string>& args, std::chrono::milliseconds killAfter,
                       const std::string& startedFile = {}) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeFds[1], 2);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::close(pipeFds[0]);
        ::setenv("BLOCKGAME_TELEMETRY_URL", "", 1);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(BLOCKGAME_EXE));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(BLOCKGAME_EXE, argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string err;
    auto deadline = Clock::now() + killAfter;
    bool started = startedFile.empty();
    bool open = true;
    while (open) {
        int wait = -1;
        if (!started) {
            wait = 2;
            if (fs::exists(startedFile)) {
                started = true;
                deadline = Clock::now() + killAfter;
            }
        } else if (killAfter.count() > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) break;
            wait = int(left.count());
        }
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, wait) <= 0) continue;
        char buffer[4096];
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            open = false;
        else
            err.append(buffer, std::size_t(n));
    }
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // What the child wrote before it died is still in the pipe.
    ::fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        err.append(buffer, std::size_t(n));
    ::close(pipeFds[0]);
    return err;
}

// The summary of every save a run announced, oldest first.
std::vector<std::string> savesIn(const std::string& err) {
    static const std::string prefix = "saved game: ";
    std::vector<std::string> saves;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(prefix)) saves.push_back(line.substr(prefix.size()));
    return saves;
}

using Cells = std::map<std::pair<int, int>, int>;

Cells cellsOf(const savedgame::SavedGame& g) {
    Cells cells;
    for (const savedgame::Cell& c : g.boards)
        cells[{c.row, c.column}] = c.color;
    return cells;
}

int killRuns() {
    const char* runs = std::getenv("BLOCKGAME_KILL_RUNS");
    return runs && std::atoi(runs) > 0 ? std::atoi(runs) : 30;
}

} // namespace

TEST(KilledGame, AlwaysRestartsIntoTheLastOrTheOneBeforeTheLastSavedGame) {
    const std::string dir = testing_support::makeTempDir("blockgame-kill-");
    const std::string data = dir + "/data", script = dir + "/script.txt", start = dir + "/start.json",
                      settled = dir + "/settled.json", file = data + "/qrnblockgame.json";
    auto args = [&](int seed) {
        return std::vector<std::string>{"--headless",
                                        "--scene",
                                        "classic",
                                        "--script",
                                        script,
                                        "--data-dir",
                                        data,
                                        "--res-dir",
                                        BLOCKGAME_BUILD_RES_DIR,
                                        "--seed",
                                        std::to_string(seed)};
    };
    // The tutorial, once the classic screen has one, is past: every run plays a game.
    std::ofstream(script) << "key isFinishGuide true\nquit\n";
    std::vector<std::string> history = savesIn(runAndKill(args(1), {}));

    const unsigned seed = 20261224;
    std::mt19937 random(seed);
    int resumed = 0;
    const int runs = killRuns();
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(testing::Message() << "run " << run << " (test seed " << seed << ")");
        const std::string beforeText = fs::exists(file) ? readFile(file) : std::string();
        const std::optional<savedgame::SavedGame> before =
            fs::exists(file) ? std::optional(savedgame::fromText(beforeText).game) : std::nullopt;
        fs::remove(start);
        fs::remove(settled);
        std::ofstream out(script, std::ios::trunc);
        out << "dump " << start << "\nwait 0.4\ndump " << settled << "\n";
        for (int i = 0; i < 80; ++i)
            out << "dragpiece " << random() % 3 << " " << random() % 8 << " " << random() % 8
                << "\nwait 0.2\n";
        out.close();
        // Most kills fall in play, after the resumed game is on the screen; the rest anywhere from
        // the launch on, start-up included.
        const bool inPlay = random() % 4 != 0;
        const auto killAfter = std::chrono::milliseconds(1 + random() % (inPlay ? 600 : 900));
        const std::vector<std::string> saves =
            savesIn(runAndKill(args(int(run + 2)), killAfter, inPlay ? start : std::string()));
        history.insert(history.end(), saves.begin(), saves.end());

        if (!fs::exists(file)) {
            EXPECT_TRUE(history.empty()) << "a game was saved but no file is there";
            continue;
        }
        const std::string text = readFile(file);
        const savedgame::ReadResult read = savedgame::fromText(text);
        ASSERT_TRUE(read.parsed) << "the saved game does not parse:\n" << text;
        EXPECT_EQ(read.dropped, 0) << text;
        ASSERT_FALSE(history.empty());
        const std::string written = savedgame::summary(text);
        const bool last = written == history.back();
        const bool oneBefore = history.size() >= 2 && written == history[history.size() - 2];
        // A save announced and then cut short by the kill never happened: a run that announced at
        // most one may leave the file as it found it (whose own last save may have been cut short).
        const bool untouched = saves.size() <= 1 && before && written == savedgame::summary(beforeText);
        EXPECT_TRUE(last || oneBefore || untouched)
            << "the file holds\n"
            << text << "\n(" << written << "), the last save was " << history.back();

        // The start of this run: what it resumed is the file as the run found it.
        if (fs::exists(start) && before) {
            rapidjson::Document doc;
            doc.Parse(readFile(start).c_str());
            ASSERT_FALSE(doc.HasParseError());
            const auto& screen = doc["screen"];
            if (std::string(screen["start"].GetString()) == "resumed") {
                ++resumed;
                Cells board;
                for (int r = 0; r < 8; ++r)
                    for (int c = 0; c < 8; ++c)
                        if (!screen["board"][r][c].IsNull()) board[{r, c}] = screen["board"][r][c].GetInt();
                EXPECT_EQ(board, cellsOf(*before)) << "the resumed board";
                if (!before->blocks.empty()) {
                    std::vector<int> tray(3, -1), stored(3, -1);
                    for (int s = 0; s < 3; ++s)
                        if (!screen["tray"][s].IsNull()) tray[s] = screen["tray"][s].GetInt();
                    for (const savedgame::Piece& p : before->blocks)
                        stored[p.preIndex] = p.indexBlock;
                    EXPECT_EQ(tray, stored) << "the resumed tray";
                }
            }
        }
        // A game that ended stays over on every start; begin the next one as a play-again would.
        if (fs::exists(settled)) {
            rapidjson::Document doc;
            doc.Parse(readFile(settled).c_str());
            if (!doc.HasParseError() && doc["screen"]["playState"].GetInt() == 7) {
                std::ofstream(script, std::ios::trunc) << "key isNewGame true\nquit\n";
                const std::vector<std::string> fresh = savesIn(runAndKill(args(1), {}));
                history.insert(history.end(), fresh.begin(), fresh.end());
            }
        }
    }
    std::cout << "kills " << runs << ", resumed " << resumed << ", saves " << history.size() << "\n";
    EXPECT_GT(resumed, runs / 3) << "most runs should have resumed a game";
    testing_support::removeTree(dir);
}
