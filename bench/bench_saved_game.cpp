// The saved game at speed: a save made durable (text, temporary file, fsync, rename, directory
// fsync) against the bare system calls for the same bytes, run side by side so the disk is the same;
// and the read of a full board.

#include "board/saved_game.hpp"
#include "platform/base/file_writer.hpp"
#include "platform/base/files.hpp"
#include "quick.hpp"
#include "ratio_reporter.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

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
bool rawWrite(const std::string& path, const std::string& text) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool ok = fd >= 0 && ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
                    ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

void BM_RawWriteFsyncRename(benchmark::State& state) {
    Folder dir;
    const std::string path = dir.path + "/qrnblockgame.json";
    const std::string text = savedgame::toText(fullGame());
    for (auto _ : state)
        if (!rawWrite(path, text)) state.SkipWithError("write failed");
}
BENCHMARK(BM_RawWriteFsyncRename)->Unit(benchmark::kMicrosecond);

// The floor with the directory entry made durable too, as a save must be to survive a power cut.
void BM_RawWriteFsyncRenameFsyncDir(benchmark::State& state) {
    Folder dir;
    const std::string path = dir.path + "/qrnblockgame.json";
    const std::string text = savedgame::toText(fullGame());
    for (auto _ : state) {
        if (!rawWrite(path, text)) state.SkipWithError("write failed");
        const int dfd = ::open(dir.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::fsync(dfd);
        ::close(dfd);
    }
}
BENCHMARK(BM_RawWriteFsyncRenameFsyncDir)->Unit(benchmark::kMicrosecond);

// The two above interleaved, one of each per iteration, so that the other work on the disk weighs on
// both alike; "ratio" is the median save over the median bare write.
void BM_SaveOverRawWrite(benchmark::State& state) {
    Folder dir, other; // apart, so neither's directory fsync carries the other's rename
    const std::string saved = dir.path + "/qrnblockgame.json", raw = other.path + "/qrnblockgame.json";
    const savedgame::SavedGame game = fullGame();
    const std::string text = savedgame::toText(game);
    std::vector<double> saves, raws;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        const bool a = savedgame::saveGameData(saved, game);
        const auto t1 = Clock::now();
        const bool b = rawWrite(raw, text);
        const auto t2 = Clock::now();
        if (!a || !b) state.SkipWithError("write failed");
        saves.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        raws.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double save = median(saves), bare = median(raws);
    state.counters["save_s"] = save * 1e-6;
    state.counters["raw_s"] = bare * 1e-6;
    state.counters["ratio"] = bare > 0 ? save / bare : 0;
}
BENCHMARK(BM_SaveOverRawWrite)->Unit(benchmark::kMicrosecond);

// What a save costs the game thread now that the writer's thread does the fsyncs: handing the text
// to the writer, against the same durable write done in place, one of each per iteration (the
// handed one is flushed outside the timing, so the two never share the disk). "ratio" is the
// median hand-over over the median write in place.
void BM_SaveHandedToWriter(benchmark::State& state) {
    Folder dir, other;
    const std::string handed = dir.path + "/qrnblockgame.json", inPlace = other.path + "/qrnblockgame.json";
    const std::string text = savedgame::toText(fullGame());
    pf::FileWriter writer;
    std::vector<double> hands, writes;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        writer.write(handed, text);
        const auto t1 = Clock::now();
        state.PauseTiming();
        writer.flush();
        const auto t2 = Clock::now();
        const bool ok = pf::Files::writeAtomically(inPlace, text);
        const auto t3 = Clock::now();
        state.ResumeTiming();
        if (!ok) state.SkipWithError("write failed");
        hands.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        writes.push_back(std::chrono::duration<double, std::micro>(t3 - t2).count());
    }
    auto median = [](std::vector<double>& v) {
        std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double hand = median(hands), write = median(writes);
    state.counters["handed_s"] = hand * 1e-6;
    state.counters["in_place_s"] = write * 1e-6;
    state.counters["ratio"] = write > 0 ? hand / write : 0;
}
// A fixed count: the timed hand-over is microseconds, the untimed durable write beside it
// milliseconds, so a minimum time of hand-overs alone would take minutes of writes on a slow disk.
BENCHMARK(BM_SaveHandedToWriter)->Unit(benchmark::kMicrosecond)->Iterations(bench::fullOrQuick(300, 2));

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

int main(int argc, char** argv) {
    return bench::runWithFigures(
        argc, argv,
        {{"saveGameData with fsync", "save_s", "raw_s", "at most 1.5", "BM_SaveOverRawWrite"},
         {"a save's cost to the game thread, handed to the file writer", "handed_s", "in_place_s", "none set",
          "BM_SaveHandedToWriter"}});
}
