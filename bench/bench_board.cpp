// The real classic play screen at speed: the drag test `canDropBlock` on cell nodes (placements
// tested per second) beside the pure grid test on the same board, and the work of one game-over
// test (three tray pieces at 64 cell centres each) beside the tray's bitboard graying.

#include "bench_play_screen.hpp"
#include "board/play_scene_test_access.hpp"
#include "board/rules/bitboard.hpp"
#include "board/rules/hint.hpp"
#include "classic/game_scene.hpp"
#include "pieces/block_factory.hpp"
#include "ratio_reporter.hpp"

#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

// The classic screen, made once for every benchmark of this file.
class Screen : public BenchPlayScreen<GameScene> {
public:
    // About 40% of the cells taken, never a complete line (the screen would keep it anyway).
    void randomBoard(std::uint32_t seed) {
        std::mt19937 engine(seed);
        std::bernoulli_distribution taken(0.4);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                PlaySceneTestAccess::removeCell(**this, r, c);
                if (taken(engine) && c != r) (*this)->putBoardCell(r, c, 36);
            }
    }

    static Screen& instance() {
        static Screen screen;
        return screen;
    }
};

std::vector<BlockPtr> allShapes() {
    std::vector<BlockPtr> pieces;
    for (int s = 0; s < rules::kShapeCount; ++s) {
        pieces.push_back(BlockFactory::getInstance().getNewBlock(s, 17));
        pieces.back()->setDistance(107); // as held
    }
    return pieces;
}

// Every shape at every cell centre, the screen's own question for a dragged piece.
void BM_ScreenCanDropBlockAtCellCentres(benchmark::State& state) {
    Screen& screen = Screen::instance();
    screen.randomBoard(1);
    const auto pieces = allShapes();
    for (auto _ : state) {
        int fits = 0;
        for (const BlockPtr& p : pieces)
            for (int r = 0; r < 8; ++r)
                for (int c = 0; c < 8; ++c)
                    fits += screen->canDropBlock(p.get(), screen->cellCenters()[r][c]);
        benchmark::DoNotOptimize(fits);
    }
    state.SetItemsProcessed(state.iterations() * rules::kShapeCount * rules::kBoardCells);
}
BENCHMARK(BM_ScreenCanDropBlockAtCellCentres);

// The pure grid test on the same board: one mask test per placement.
void BM_GridFitOnTheSameBoard(benchmark::State& state) {
    Screen& screen = Screen::instance();
    screen.randomBoard(1);
    const rules::Bitboard board = screen->model().bits();
    for (auto _ : state) {
        rules::Bitboard b = board;
        benchmark::DoNotOptimize(b);
        int fits = 0;
        for (int s = 0; s < rules::kShapeCount; ++s)
            for (int i = 0; i < rules::kBoardCells; ++i)
                fits += rules::shapeFitsAtOrigin(b, s, i / 8, i % 8);
        benchmark::DoNotOptimize(fits);
    }
    state.SetItemsProcessed(state.iterations() * rules::kShapeCount * rules::kBoardCells);
}
BENCHMARK(BM_GridFitOnTheSameBoard);

// One game-over test: three tray pieces, 64 cell centres each, graying and ungraying as it goes.
void BM_ScreenCheckGameOver(benchmark::State& state) {
    Screen& screen = Screen::instance();
    screen.randomBoard(2);
    const int shapes[] = {24, 30, 12};
    for (int slot = 0; slot < 3; ++slot)
        screen->flushPreblock(slot, shapes[slot]);
    for (auto _ : state) {
        PlaySceneTestAccess::resume(*screen);
        screen->checkGameOver();
    }
    state.counters["placements"] = 3 * rules::kBoardCells;
}
BENCHMARK(BM_ScreenCheckGameOver)->Unit(benchmark::kMicrosecond);

// The tray's graying after a turn without lines: the same three pieces through the bitboard of
// the board's cells and the packed placements.
void BM_ScreenCheckPreBlock(benchmark::State& state) {
    Screen& screen = Screen::instance();
    screen.randomBoard(2);
    const int shapes[] = {24, 30, 12};
    for (int slot = 0; slot < 3; ++slot)
        screen->flushPreblock(slot, shapes[slot]);
    for (auto _ : state)
        screen->checkPreBlock();
}
BENCHMARK(BM_ScreenCheckPreBlock)->Unit(benchmark::kMicrosecond);

// The idle hint on a full tray: every placement of three pieces scored by the lines it completes,
// then the ghost shown. The board leaves a line to complete, so the search ends in a hint.
void BM_ScreenShowBlocksTip(benchmark::State& state) {
    Screen& screen = Screen::instance();
    screen.randomBoard(3);
    for (int c = 0; c < 7; ++c)
        screen->putBoardCell(0, c, 36); // row 0 waits for its last cell
    const int shapes[] = {0, 24, 12};
    for (int slot = 0; slot < 3; ++slot)
        screen->flushPreblock(slot, shapes[slot]);
    for (auto _ : state) {
        screen->showBlocksTip1();
        benchmark::DoNotOptimize(screen->visibleGhostSlot());
    }
    state.counters["placements"] = 3 * rules::kBoardCells;
}
BENCHMARK(BM_ScreenShowBlocksTip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithFigures(argc, argv, {});
}
