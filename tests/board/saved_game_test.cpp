// The saved-game file: its exact text, the forgiving reader, and writes that never lose the game
// already on disk.

#include "board/saved_game.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "support/corpora.hpp"
#include "support/harness.hpp"
#include "support/read_file.hpp"

#include <array>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using savedgame::Cell;
using savedgame::Piece;
using savedgame::SavedGame;

namespace {

namespace fs = std::filesystem;

using testing_support::readFile;

// A directory that lives as long as the object. The destructor removes it even when a failed
// ASSERT leaves the test early.
struct TempDir {
    std::string path = testing_support::makeTempDir("saved-game-");
    ~TempDir() { testing_support::removeTree(path); }
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path))
            names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting makes the result comparable with a
        // written-out list.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Pins the text byte for byte: no spaces, blocks before boards, and the members of each entry in a
// fixed order.
TEST(SavedGame, WritesTheCompactTextMembersInOrder) {
    const std::string example =
        R"({"blocks":[{"indexBlock":12,"preIndex":1}],)"
        R"("boards":[{"color":36,"row":7,"column":0},{"color":36,"row":7,"column":1}]})";
    // An empty cell is -1, not 0, because 0 is a code a cell can have; a zero-initialised array
    // would therefore be a full board.
    constexpr auto none = [] {
        std::array<int, 64> codes{};
        codes.fill(-1);
        return codes;
    }();
    std::array<int, 64> codes = none;
    // Index = row * 8 + column, so these are 56 and 57, the first two cells of row 7.
    codes[7 * 8 + 0] = codes[7 * 8 + 1] = 36;
    // The position in the shape list is the tray slot. -1 leaves no entry, so {-1, 12, -1} becomes
    // one piece with shape 12 and `preIndex` 1.
    const SavedGame game = savedgame::fromModel({-1, 12, -1}, codes);
    EXPECT_EQ(game, (SavedGame{{{12, 1}}, {{36, 7, 0}, {36, 7, 1}}}));
    EXPECT_EQ(savedgame::toText(game), example);
    EXPECT_EQ(savedgame::fromText(example).game, game);

    EXPECT_EQ(savedgame::toText(savedgame::fromModel({-1, -1, -1}, none)), R"({"blocks":[],"boards":[]})");
    // Shape 0 in the middle slot must be written, since only -1 means an empty slot.
    EXPECT_EQ(savedgame::toText(savedgame::fromModel({3, 0, 30}, none)),
              R"({"blocks":[{"indexBlock":3,"preIndex":0},{"indexBlock":0,"preIndex":1},)"
              R"({"indexBlock":30,"preIndex":2}],"boards":[]})");

    // Row-major, whatever order the cells were set in.
    std::array<int, 64> corners = none;
    // By index these are (7, 7), (1, 1), (0, 0) and (0, 7); the text has to list them as 0, 7, 9,
    // 63.
    corners[63] = 16;
    corners[9] = 0; // a cell of code 0 is a cell
    corners[0] = 26;
    corners[7] = 37;
    EXPECT_EQ(savedgame::toText(savedgame::fromModel({-1, -1, -1}, corners)),
              R"({"blocks":[],"boards":[{"color":26,"row":0,"column":0},{"color":37,"row":0,"column":7},)"
              R"({"color":0,"row":1,"column":1},{"color":16,"row":7,"column":7}]})");
}

// The reader judges entry by entry: a bad one is left out and counted, and its neighbours survive.
// A missing member becomes 0, but a member of the wrong type costs the whole entry.
TEST(SavedGame, ReadsWhatItCanAndDropsWhatDoesNotFit) {
    struct Case {
        const char* why;
        const char* text;
        SavedGame expected;
        // Counts refused entries only. Unknown members, a `blocks` or `boards` that is no array,
        // and text that does not parse at all leave it at 0.
        int dropped;
    } cases[] = {
        {"a missing member reads as 0",
         R"({"boards":[{"row":2,"column":3},{"color":46}],"blocks":[{}]})",
         {{{0, 0}}, {{0, 2, 3}, {46, 0, 0}}},
         0},
        {"members in any order, others ignored",
         R"({"x":1,"blocks":[{"preIndex":2,"indexBlock":5,"y":[1]}],"boards":[{"column":1,"row":4,"color":56}]})",
         {{{5, 2}}, {{56, 4, 1}}},
         0},
        {"not JSON", "{\"blocks\":[{\"indexBlock\":1,\"preIndex\":0}]", {}, 0},
        {"root not an object", R"([{"indexBlock":1,"preIndex":0}])", {}, 0},
        {"arrays of the wrong kind are skipped", R"({"blocks":{"indexBlock":1},"boards":"x"})", {}, 0},
        {"cells off the board",
         R"({"boards":[{"color":16,"row":-1,"column":0},{"color":16,"row":8,"column":0},)"
         R"({"color":16,"row":0,"column":8},{"color":16,"row":0,"column":-1},{"color":16,"row":7,"column":7}]})",
         {{}, {{16, 7, 7}}},
         4},
        {"slots and shapes outside the tray and the catalogue",
         R"({"blocks":[{"indexBlock":31,"preIndex":0},{"indexBlock":-1,"preIndex":0},)"
         R"({"indexBlock":2,"preIndex":3},{"indexBlock":2,"preIndex":-1},{"indexBlock":30,"preIndex":0}]})",
         {{{30, 0}}, {}},
         4},
        {"data codes past two digits",
         R"({"boards":[{"color":100},{"color":-6,"row":1},{"color":99,"row":2}]})",
         {{}, {{99, 2, 0}}},
         2},
        {"a cell or slot already filled keeps the first",
         R"({"blocks":[{"indexBlock":4,"preIndex":1},{"indexBlock":9,"preIndex":1}],)"
         R"("boards":[{"color":16,"row":3,"column":3},{"color":26,"row":3,"column":3}]})",
         {{{4, 1}}, {{16, 3, 3}}},
         2},
        {"numbers that are not 32-bit integers",
         R"({"boards":[{"color":16,"row":1.0,"column":0},{"color":16,"row":0,"column":2147483648},)"
         R"({"color":16,"row":-2147483649,"column":0},{"color":1e1,"row":0,"column":0},)"
         R"({"color":"16","row":0,"column":0},{"color":16,"row":true,"column":0},)"
         R"({"color":16,"row":null,"column":0},{"color":16,"row":[0],"column":0},)"
         R"({"color":16,"row":4294967296,"column":0},{"color":16,"row":5,"column":5}]})",
         {{}, {{16, 5, 5}}},
         9},
        {"entries that are not objects",
         R"({"blocks":[1,[],"x",null],"boards":[[16,0,0],{"color":16}]})",
         {{}, {{16, 0, 0}}},
         5},
    };
    // In the integer case, for example, ten cells go in and nine are dropped. 1.0 and 1e1 are
    // refused although their values are whole, and 4294967296 must not wrap to 0 and turn up as a
    // cell in row 0. Among the codes, 99 is the highest accepted, while 100 and -6 are dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const savedgame::ReadResult r = savedgame::fromText(c.text);
        EXPECT_EQ(r.game, c.expected);
        EXPECT_EQ(r.dropped, c.dropped);
    }
    // `parsed` separates unreadable text from a valid but empty game, since both give an empty
    // `game`.
    EXPECT_FALSE(savedgame::fromText("not json").parsed);
    EXPECT_FALSE(savedgame::fromText("").parsed);
    EXPECT_TRUE(savedgame::fromText("{}").parsed);
}

// Outside JSON of every kind, read as a saved game: nothing may crash, and nothing that comes out
// may lie outside the board, the tray or the catalogue, or fill a place twice.
TEST(SavedGame, EveryFileOfTheJsonTestSuiteReadsSafely) {
    const fs::path dir = testing_support::jsonTestSuiteDir();
    ASSERT_TRUE(fs::is_directory(dir)) << "the JSON test suite is missing at " << dir;
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        const SavedGame game = savedgame::fromText(readFile(entry.path())).game;
        bool cells[8][8] = {}, slots[3] = {};
        for (const Cell& c : game.boards) {
            ASSERT_TRUE(c.row >= 0 && c.row <= 7 && c.column >= 0 && c.column <= 7) << name;
            ASSERT_FALSE(cells[c.row][c.column]) << name;
            cells[c.row][c.column] = true;
        }
        for (const Piece& p : game.blocks) {
            ASSERT_TRUE(p.preIndex >= 0 && p.preIndex <= 2 && p.indexBlock >= 0 && p.indexBlock <= 30)
                << name;
            ASSERT_FALSE(slots[p.preIndex]) << name;
            slots[p.preIndex] = true;
        }
        ++files;
    }
    EXPECT_GT(files, 300);
}

TEST(SavedGame, FileRoundTripAMissingFileAndATutorialBoard) {
    testing_support::Harness h; // the built resources and a fresh writable directory
    const std::string path = pf::Files::instance().writableDir() + "qrnblockgame.json";
    EXPECT_EQ(savedgame::readGameData(path), std::nullopt);
    EXPECT_EQ(savedgame::readGameData("res/guide/no-such-board.json"), std::nullopt);

    // The tutorial boards are resource names, found through the search paths.
    const auto guide = savedgame::readGameData("res/guide/guide0.json");
    ASSERT_TRUE(guide.has_value());
    ASSERT_EQ(guide->game.blocks.size(), 1u);
    EXPECT_EQ(guide->game.blocks[0].preIndex, 1);
    EXPECT_FALSE(guide->game.boards.empty());

    const SavedGame game{{{12, 1}, {24, 2}}, {{36, 0, 0}, {16, 7, 7}}};
    ASSERT_TRUE(savedgame::saveGameData(path, game));
    EXPECT_EQ(readFile(path), savedgame::toText(game)); // no trailing newline
    const auto read = savedgame::readGameData(path);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->game, game);
    // No temporary left beside it.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(pf::Files::instance().writableDir()))
        if (e.path().filename().string().starts_with("qrnblockgame"))
            names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"qrnblockgame.json"});

    // A file that is there but holds no game still counts as read.
    std::ofstream(path, std::ios::trunc) << "\xEF\xBB garbage";
    const auto garbage = savedgame::readGameData(path);
    ASSERT_TRUE(garbage.has_value());
    EXPECT_FALSE(garbage->parsed);
    EXPECT_EQ(garbage->game, SavedGame{});
}

// A write cut short (the disk full, here a file size limit in a child process) or refused (no such
// folder) reports failure and leaves the previous saved game whole.
TEST(SavedGame, AFailedWriteKeepsThePreviousFile) {
    TempDir dir;
    const std::string path = dir.path + "/qrnblockgame.json";
    const SavedGame before{{{1, 0}}, {{16, 3, 4}}};
    ASSERT_TRUE(savedgame::saveGameData(path, before));
    const std::string old = readFile(path);

    SavedGame big;
    for (int i = 0; i < 64; ++i)
        big.boards.push_back({26, i / 8, i % 8});
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 100; // more than the old file, less than the new one
        ::setrlimit(RLIMIT_FSIZE, &small);
        ::_exit(savedgame::saveGameData(path, big) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a cut-short write reported success";
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"qrnblockgame.json"});

    EXPECT_FALSE(savedgame::saveGameData(dir.path + "/no-such-folder/qrnblockgame.json", big));
    EXPECT_FALSE(savedgame::saveGameData(path + "/x.json", big)); // the folder is a file
    EXPECT_EQ(readFile(path), old);
    EXPECT_EQ(savedgame::readGameData(path)->game, before);
}

// While the folder cannot take a save (full here: a file-size limit, which holds for root too), the
// newest game is kept in memory and read back from there; the file stays as it was, and the log
// says so once for a run of failures, not once a save.
TEST(SavedGame, ASaveThatCannotBeWrittenIsKeptInMemoryAndSaidOnceARun) {
    TempDir dir;
    pf::Log::clearRecent();
    const std::string path = dir.path + "/qrnblockgame.json";
    auto game = [](int cells) {
        SavedGame g{{{1, 0}, {2, 1}}, {}};
        for (int i = 0; i < cells; ++i)
            g.boards.push_back({16, i / 8, i % 8});
        return g;
    };
    auto said = [] {
        int n = 0;
        for (const std::string& line : pf::Log::recent())
            n += line.find("progress cannot be kept") != std::string::npos;
        return n;
    };
    auto full = [](bool on) {
        static rlimit saved{};
        if (on) {
            ::getrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit small = saved;
            small.rlim_cur = 200; // more than the first game's file, less than the later ones
            ::setrlimit(RLIMIT_FSIZE, &small);
        } else {
            ::setrlimit(RLIMIT_FSIZE, &saved);
        }
    };
    savedgame::save(path, game(1));
    ASSERT_TRUE(savedgame::stored(path));
    const std::string first = readFile(path);
    ASSERT_EQ(first, savedgame::toText(game(1)));

    full(true);
    for (int cells : {10, 20, 30})
        savedgame::save(path, game(cells));
    const auto kept = savedgame::load(path);
    full(false);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->game, game(30)) << "a visit resumes the newest game, not the file's";
    EXPECT_EQ(readFile(path), first) << "the file stays whole as it was";
    EXPECT_EQ(said(), 1);
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"qrnblockgame.json"});

    // The next save that lands ends the run; a later failure is a new one.
    savedgame::save(path, game(40));
    EXPECT_EQ(savedgame::load(path).value_or(savedgame::ReadResult{}).game, game(40));
    EXPECT_EQ(readFile(path), savedgame::toText(game(40)));
    full(true);
    savedgame::save(path, game(50));
    savedgame::save(path, game(60));
    EXPECT_EQ(savedgame::load(path).value_or(savedgame::ReadResult{}).game, game(60));
    full(false);
    EXPECT_EQ(said(), 2);

    // A folder that never took a save: the game is still there to resume.
    const std::string elsewhere = dir.path + "/no-such-folder/specialqrnblockgame.json";
    savedgame::save(elsewhere, game(5));
    EXPECT_TRUE(savedgame::stored(elsewhere));
    EXPECT_EQ(savedgame::load(elsewhere).value_or(savedgame::ReadResult{}).game, game(5));
    EXPECT_EQ(said(), 2) << "still the same run of failures";
}

} // namespace
