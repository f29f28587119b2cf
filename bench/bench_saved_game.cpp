// The saved game at speed: a save made durable (text, temporary file, fsync, rename, directory
// fsync) against the bare system calls for the same bytes, run side by side so the disk is the same;
// and the read of a full board.

#include "board/saved_game.hpp"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

// A full board and a full tray: the largest file the game writes.
savedgame::SavedGame fullGame() {
    std::array<int, 64> codes{};
    for (int i = 0; i < 64; ++i)
        codes[i] = (i % 6 + 1) * 10 + 6;
    return savedgame::fromModel({24, 29, 30}, codes);
}

struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-saved-XXXXXX").string();
        if (char* made = ::mkdtemp(pattern.data())) path = made;
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void BM_SaveGameData(benchmark::State& state) {
    Folder dir;
    const std::string path = dir.path + "/qrnblockgame.json";
    const savedgame::SavedGame game = fullGame();
    for (auto _ : state)
        if (!savedgame::saveGameData(path, game)) state.SkipWithError("write failed");
}
BENCHMARK(BM_SaveGameData)->Unit(benchmark::kMicrosecond);

// The floor: write the finished text to a temporary name, fsync it, rename it over the file.
void BM_RawWriteFsyncRename(benchmark::State& state) {
    Folder dir;
    const std::string path = dir.path + "/qrnblockgame.json", temp = path + ".tmp";
    const std::string text = savedgame::toText(fullGame());
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool ok = fd >= 0 &&
                        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                        ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_RawWriteFsyncRename)->Unit(benchmark::kMicrosecond);

// The floor with the directory entry made durable too, as a save needs to survive a power cut.
void BM_RawWriteFsyncRenameFsyncDir(benchmark::State& state) {
    Folder dir;
    const std::string path = dir.path + "/qrnblockgame.json", temp = path + ".tmp";
    const std::string text = savedgame::toText(fullGame());
    for (auto _ : state) {
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const bool ok = fd >= 0 &&
                        ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                        ::fsync(fd) == 0;
        if (fd >= 0) ::close(fd);
        if (!ok || std::rename(temp.c_str(), path.c_str()) != 0) state.SkipWithError("write failed");
        const int dfd = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dfd);
        ::close(dfd);
    }
}
BENCHMARK(BM_RawWriteFsyncRenameFsyncDir)->Unit(benchmark::kMicrosecond);

void BM_ReadGameDataFullBoard(benchmark::State& state) {
    const std::string text = savedgame::toText(fullGame());
    for (auto _ : state) {
        savedgame::ReadResult r = savedgame::fromText(text);
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ReadGameDataFullBoard)->Unit(benchmark::kMicrosecond);

// The same through the file, as a resume reads it.
void BM_ReadGameDataFullBoardFromFile(benchmark::State& state) {
    Folder dir;
    const std::string path = dir.path + "/qrnblockgame.json";
    savedgame::saveGameData(path, fullGame());
    for (auto _ : state) {
        auto r = savedgame::readGameData(path);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_ReadGameDataFullBoardFromFile)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
