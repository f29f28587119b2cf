// The phone library alone starts the game: loaded with dlopen as SDL's activity loads it, its
// entry found by name and run headless (SDL's dummy video and audio drivers) through the
// loading and home screens to a placement made with touches. This program links none of the
// game: everything it sees comes through the library's exports.

#include <cstdlib>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

using Entry = int (*)(int, char**);
using Start = void (*)();
using Report = const char* (*)();

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class PhoneEntry : public ::testing::Test {
protected:
    void SetUp() override {
        data_ = fs::temp_directory_path() / ("phone_entry_" + std::to_string(::getpid()));
        fs::remove_all(data_);
        fs::create_directories(data_);
        ::setenv("BLOCKGAME_DATA_DIR", data_.c_str(), 1);
        ::setenv("BLOCKGAME_RES_DIR", BLOCKGAME_RES_ROOT, 1);
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override { fs::remove_all(data_); }

    fs::path data_;
};

TEST_F(PhoneEntry, TheShippedLibraryExportsTheEntryAndNoProbe) {
    void* lib = ::dlopen(BLOCKGAME_LIBGAME, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    EXPECT_NE(::dlsym(lib, "SDL_main"), nullptr);
    EXPECT_NE(::dlsym(lib, "JNI_OnLoad"), nullptr);
    EXPECT_EQ(::dlsym(lib, "blockgame_probe_start"), nullptr) << "the test hook is in the test variant only";
}

// What one run of the entry reports, with the screens it showed in order and the cells placed.
struct EntryRun {
    int status = -1;
    std::string steps;
    int boardBefore = -1, landed = -1, cells = -1;
};

class PhoneLibrary {
public:
    PhoneLibrary() : lib_(::dlopen(BLOCKGAME_LIBGAME_PROBE, RTLD_NOW | RTLD_LOCAL)) {
        if (!lib_) return;
        entry_ = reinterpret_cast<Entry>(::dlsym(lib_, "SDL_main"));
        start_ = reinterpret_cast<Start>(::dlsym(lib_, "blockgame_probe_start"));
        report_ = reinterpret_cast<Report>(::dlsym(lib_, "blockgame_probe_report"));
    }
    // Left loaded: a leak report then names the library's functions.
    bool loaded() const { return entry_ && start_ && report_; }

    // One activity from its start to SDL_QUIT, as SDL's thread runs it.
    EntryRun run() {
        start_();
        char name[] = "blockgame";
        char* argv[] = {name, nullptr};
        EntryRun r;
        r.status = entry_(1, argv);
        r.steps = report_();
        if (auto at = r.steps.find("board "); at != std::string::npos)
            std::sscanf(r.steps.c_str() + at, "board %d", &r.boardBefore);
        if (auto at = r.steps.find("placed "); at != std::string::npos)
            std::sscanf(r.steps.c_str() + at, "placed %d of %d", &r.landed, &r.cells);
        return r;
    }

private:
    void* lib_;
    Entry entry_ = nullptr;
    Start start_ = nullptr;
    Report report_ = nullptr;
};

void expectScreensInOrder(const std::string& steps) {
    std::size_t at = 0;
    for (const char* screen : {"scene LoadingScene\n", "scene HomeScene\n", "scene GameScene\n"}) {
        const std::size_t found = steps.find(screen, at);
        ASSERT_NE(found, std::string::npos) << screen << "after the earlier ones in:\n" << steps;
        at = found;
    }
}

int savedCells(const fs::path& file) {
    const std::string saved = readText(file);
    int found = 0;
    for (std::size_t at = saved.find("\"row\""); at != std::string::npos; at = saved.find("\"row\"", at + 1))
        ++found;
    return found;
}

TEST_F(PhoneEntry, StartsTheGameToTheHomeScreenAndAPlacement) {
    PhoneLibrary phone;
    ASSERT_TRUE(phone.loaded()) << ::dlerror();
    const EntryRun r = phone.run();
    EXPECT_EQ(r.status, 0);
    expectScreensInOrder(r.steps);
    // The piece's every cell is on the board, which was empty: nothing to clear.
    EXPECT_EQ(r.boardBefore, 0) << r.steps;
    EXPECT_GT(r.cells, 0) << r.steps;
    EXPECT_EQ(r.landed, r.cells) << r.steps;

    // What the game keeps went to the writable directory it was given: the key-value store and
    // the classic saved game, written 0.15 s after the drop, with the cells placed.
    EXPECT_TRUE(fs::exists(data_ / "store.sqlite"));
    EXPECT_EQ(savedCells(data_ / "qrnblockgame.json"), r.cells);
}

// The activity destroyed and made again while the process lives on: the entry runs a second time
// in the same library and the game resumes where the first run left it.
TEST_F(PhoneEntry, AnActivityMadeAgainResumesTheGame) {
    PhoneLibrary phone;
    ASSERT_TRUE(phone.loaded()) << ::dlerror();
    const EntryRun first = phone.run();
    ASSERT_EQ(first.status, 0);
    ASSERT_GT(first.landed, 0) << first.steps;
    const EntryRun second = phone.run();
    EXPECT_EQ(second.status, 0);
    expectScreensInOrder(second.steps);
    EXPECT_EQ(second.boardBefore, first.landed) << second.steps;
    EXPECT_EQ(second.landed, second.cells) << second.steps;
    EXPECT_EQ(savedCells(data_ / "qrnblockgame.json"), first.landed + second.landed);
}

} // namespace
