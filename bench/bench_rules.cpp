// The pure rules at speed: fit tests per second, whole random games played through the rules
// (deal three by the weights, place each at a uniformly drawn fitting spot, clear, until a piece
// fits nowhere) beside the random draws alone of as many deals and picks, and the bot's choice.

#include "board/rules/bitboard.hpp"
#include "board/rules/board_frame.hpp"
#include "board/rules/bot_policy.hpp"
#include "board/rules/hint.hpp"
#include "board/rules/scoring.hpp"
#include "board/rules/tray_rules.hpp"
#include "movemode/rules/shift.hpp"
#include "pieces/rules/weights.hpp"
#include "platform/rules/draw.hpp"
#include "ratio_reporter.hpp"

#include <array>
#include <benchmark/benchmark.h>
#include <random>
#include <vector>

namespace {

using namespace rules;

std::vector<Bitboard> randomBoards(int count, double fill) {
    std::mt19937 engine(42);
    std::bernoulli_distribution cell(fill);
    std::vector<Bitboard> boards(count);
    for (auto& b : boards)
        for (int i = 0; i < kBoardCells; ++i)
            if (cell(engine)) b |= Bitboard{1} << i;
    return boards;
}

// Every shape at every origin cell over a set of random boards; `fits(board, shape, row, column)`.
template <class Fit> void sweepBoards(benchmark::State& state, Fit fits) {
    const auto boards = randomBoards(64, 0.4);
    size_t next = 0;
    for (auto _ : state) {
        const Bitboard board = boards[next++ % boards.size()];
        int count = 0;
        for (int s = 0; s < kShapeCount; ++s)
            for (int r = 0; r < kBoardSize; ++r)
                for (int c = 0; c < kBoardSize; ++c)
                    count += fits(board, s, r, c);
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kShapeCount * kBoardCells);
}

// One placement test per shape and origin cell, as the screen's searches ask them.
void BM_GridFitTest(benchmark::State& state) {
    sweepBoards(state, [](Bitboard board, int s, int r, int c) { return shapeFitsAtOrigin(board, s, r, c); });
}
BENCHMARK(BM_GridFitTest);

// The drag test at a point, cell by cell in pixel space.
void BM_PixelFitTest(benchmark::State& state) {
    const BoardFrame frame = BoardFrame::fromTopLeft(64, 1467);
    sweepBoards(state, [&](Bitboard board, int s, int r, int c) {
        return fitsAtPoint(board, kShapeBits[s], frame, frame.centreX(c), frame.centreY(r));
    });
}
BENCHMARK(BM_PixelFitTest);

struct GameStats {
    int pieces = 0;
    int score = 0;
    int deals = 0; // trays drawn, shown or not
};

// One game of a player who drops each tray piece, in tray order, at a uniformly drawn fitting
// placement; the game ends at the first piece that fits nowhere.
GameStats playRandomGame(std::mt19937& engine) {
    Bitboard board = 0;
    int score = 0, combo = 0;
    GameStats stats;
    for (;;) {
        int tray[kTraySlots];
        do {
            for (int& s : tray)
                s = drawWeightedShape(engine, score);
            ++stats.deals;
        } while (!isDealShown(tray[0], tray[1], tray[2]));
        for (const int shape : tray) {
            const Bitboard origins = fittingOrigins(board, shape);
            if (origins == 0) {
                stats.score = score;
                return stats;
            }
            const int pick = pf::drawInt(engine, 0, cellCount(origins) - 1);
            board |= kOriginMasks[shape][nthCell(origins, pick)];
            const Lines lines = completeLines(board);
            board &= ~lines.cells;
            const TurnScore turn = scoreTurn(score, combo, kShapeExtents[shape].cells, lines.count());
            score = turn.score;
            combo = turn.combo;
            ++stats.pieces;
        }
    }
}

void BM_RandomGame(benchmark::State& state) {
    std::mt19937 engine(2024);
    long pieces = 0, score = 0;
    for (auto _ : state) {
        const GameStats g = playRandomGame(engine);
        pieces += g.pieces;
        score += g.score;
    }
    state.counters["pieces/game"] = benchmark::Counter(double(pieces) / state.iterations());
    state.counters["score/game"] = benchmark::Counter(double(score) / state.iterations());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RandomGame)->Unit(benchmark::kMicrosecond);

// The floor under a random game: the same engine making the draws of an average game (its deals
// of three weighted shapes and one uniform pick per piece placed), with no board at all.
void BM_RandomGameDrawsOnly(benchmark::State& state) {
    std::mt19937 engine(2024);
    long deals = 0, pieces = 0;
    constexpr int kGames = 4096;
    for (int i = 0; i < kGames; ++i) {
        const GameStats g = playRandomGame(engine);
        deals += g.deals;
        pieces += g.pieces;
    }
    // Whole draws per game, with the remainder spread so the mean is the measured one.
    long dealsDone = 0, piecesDone = 0, games = 0;
    for (auto _ : state) {
        ++games;
        const long dealTarget = deals * games / kGames, pieceTarget = pieces * games / kGames;
        int sum = 0;
        for (; dealsDone < dealTarget; ++dealsDone)
            for (int k = 0; k < kTraySlots; ++k)
                sum += drawWeightedShape(engine, 0);
        for (; piecesDone < pieceTarget; ++piecesDone)
            sum += pf::drawInt(engine, 0, 30);
        benchmark::DoNotOptimize(sum);
    }
    state.counters["deals/game"] = benchmark::Counter(double(deals) / kGames);
    state.counters["pieces/game"] = benchmark::Counter(double(pieces) / kGames);
}
BENCHMARK(BM_RandomGameDrawsOnly)->Unit(benchmark::kMicrosecond);

// Trays and boards of a random game's middle: the bot chooses over boards the random player leaves.
struct BotCase {
    Bitboard board;
    std::array<int, 3> tray;
};

std::vector<BotCase> botCases() {
    std::mt19937 engine(99);
    std::vector<BotCase> cases;
    while (cases.size() < 256) {
        Bitboard board = 0;
        for (int placed = 0; placed < 12; ++placed) {
            const int shape = drawWeightedShape(engine, 0);
            const Bitboard origins = fittingOrigins(board, shape);
            if (!origins) break;
            board = clearLines(
                board |
                kOriginMasks[shape][nthCell(origins, pf::drawInt(engine, 0, cellCount(origins) - 1))]);
        }
        cases.push_back(
            {board,
             {drawWeightedShape(engine, 0), drawWeightedShape(engine, 0), drawWeightedShape(engine, 0)}});
    }
    return cases;
}

void BM_BotChoice(benchmark::State& state) {
    const auto cases = botCases();
    size_t next = 0;
    for (auto _ : state) {
        const BotCase& c = cases[next++ % cases.size()];
        benchmark::DoNotOptimize(chooseBotMove(c.board, c.tray));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BotChoice)->Unit(benchmark::kMicrosecond);

// The floor under a choice: every placement of the same trays tested once, nothing weighed.
void BM_BotChoiceFitsOnly(benchmark::State& state) {
    const auto cases = botCases();
    size_t next = 0;
    for (auto _ : state) {
        const BotCase& c = cases[next++ % cases.size()];
        int count = 0;
        for (const int shape : c.tray)
            for (int i = 0; i < kBoardCells; ++i)
                count += shapeFitsAtOrigin(c.board, shape, i / kBoardSize, i % kBoardSize);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_BotChoiceFitsOnly)->Unit(benchmark::kMicrosecond);

} // namespace

// The move mode's shift of a full board, as occupancy and as data codes, each direction in turn.
void BM_ShiftFullBoard(benchmark::State& state) {
    CellGrid codes{};
    for (int i = 0; i < kBoardCells; ++i)
        codes[i] = (i % 6 + 1) * 10 + 6;
    Bitboard board = kFullBoard;
    int d = 0;
    for (auto _ : state) {
        d = d % 8 + 1;
        benchmark::DoNotOptimize(board);
        board = shiftBoard(board, d);
        benchmark::DoNotOptimize(board);
        codes = shiftGrid(codes, d);
        benchmark::DoNotOptimize(codes);
    }
}
BENCHMARK(BM_ShiftFullBoard);

// The hint's search alone on a full tray of large pieces over a half-filled board.
void BM_HintSearchFullTray(benchmark::State& state) {
    std::mt19937_64 engine(11);
    std::vector<rules::Bitboard> boards(256);
    for (auto& b : boards)
        b = engine() & engine(); // about a quarter of the cells taken
    const std::array<int, rules::kTraySlots> tray = {24, 29, 12};
    std::size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(rules::findHint(boards[i++ & 255], tray));
    state.counters["placements"] = 3 * rules::kBoardCells;
}
BENCHMARK(BM_HintSearchFullTray);

int main(int argc, char** argv) {
    return bench::runWithFigures(
        argc, argv,
        {{"random game through the rules", "BM_RandomGame", "BM_RandomGameDrawsOnly", "under 1.5 us a game"},
         {"bot move choice", "BM_BotChoice", "BM_BotChoiceFitsOnly", "under 20 us a choice"}});
}
