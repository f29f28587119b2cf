// The phone library alone starts the game: loaded with dlopen as SDL's activity loads it, its
// entry found by name and run headless (SDL's offscreen video, the dummy audio) through the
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

TEST_F(PhoneEntry, StartsTheGameToTheHomeScreenAndAPlacement) {
    void* lib = ::dlopen(BLOCKGAME_LIBGAME_PROBE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << ::dlerror();
    auto entry = reinterpret_cast<Entry>(::dlsym(lib, "SDL_main"));
    auto start = reinterpret_cast<Start>(::dlsym(lib, "blockgame_probe_start"));
    auto report = reinterpret_cast<Report>(::dlsym(lib, "blockgame_probe_report"));
    ASSERT_TRUE(entry && start && report);

    start();
    char name[] = "blockgame";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(entry(1, argv), 0);

    const std::string steps = report();
    const auto loading = steps.find("scene LoadingScene\n");
    const auto home = steps.find("scene HomeScene\n");
    const auto play = steps.find("scene GameScene\n");
    ASSERT_NE(loading, std::string::npos) << steps;
    ASSERT_NE(home, std::string::npos) << steps;
    ASSERT_NE(play, std::string::npos) << steps;
    EXPECT_LT(loading, home);
    EXPECT_LT(home, play);
    // The piece's every cell is on the board: nothing was cleared on a board that was empty.
    const auto placed = steps.find("placed ");
    ASSERT_NE(placed, std::string::npos) << steps;
    int landed = 0, cells = 0;
    ASSERT_EQ(std::sscanf(steps.c_str() + placed, "placed %d of %d", &landed, &cells), 2) << steps;
    EXPECT_GT(cells, 0);
    EXPECT_EQ(landed, cells) << steps;

    // What the game keeps went to the writable directory it was given: the key-value store and
    // the classic saved game, written 0.15 s after the drop, with the cells placed.
    const std::string saved = readText(data_ / "qrnblockgame.json");
    ASSERT_FALSE(saved.empty()) << "no saved game in " << data_;
    std::size_t found = 0;
    for (std::size_t at = saved.find("\"row\""); at != std::string::npos; at = saved.find("\"row\"", at + 1))
        ++found;
    EXPECT_EQ(int(found), cells) << saved;
    bool store = false;
    for (const auto& entryFile : fs::directory_iterator(data_))
        store = store || entryFile.path().extension() == ".sqlite" || entryFile.path().extension() == ".db";
    EXPECT_TRUE(store) << "no key-value store in " << data_;
    // Left loaded: a leak report then names the library's functions.
}

} // namespace
