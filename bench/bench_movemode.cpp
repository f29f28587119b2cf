// The move mode's slide on the real screen: a frame while every cell of a full board slides
// (its actions and the drawing through the null renderer), beside a frame of the same board at
// rest. Reported per frame; one slide is 0.7 s, 42 frames.

#include "bench_play_screen.hpp"
#include "board/play_scene_test_access.hpp"
#include "movemode/move_mode_screen.hpp"
#include "movemode/rules/shift.hpp"
#include "platform/base/clock.hpp"
#include "platform/scene/design_resolution.hpp"
#include "platform/scene/director.hpp"
#include "ratio_reporter.hpp"

#include <benchmark/benchmark.h>

namespace {

constexpr float FRAME = float(pf::FRAME_INTERVAL);
constexpr int SHIFT_FRAMES = 42;

class Screen : public BenchPlayScreen<SpecialLevelGameScene> {
public:
    Screen() : BenchPlayScreen(true) {
        // No refill after each slide: only the slide is measured.
        PlaySceneTestAccess::setNoviceGuide(**this, true);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                (*this)->putBoardCell(r, c, (1 + (r + c) % 6) * 10 + 6);
    }
    static void frame() {
        pf::Clock::advance(FRAME);
        pf::Director::instance().step(FRAME);
    }
    static Screen& instance() {
        static Screen screen;
        return screen;
    }
};

// Seconds per frame, printed with its SI prefix ("4.5u" is 4.5 microseconds).
benchmark::Counter perFrame() {
    return benchmark::Counter(SHIFT_FRAMES,
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ScreenSlideFullBoard(benchmark::State& state) {
    Screen& screen = Screen::instance();
    int d = rules::DirectionUp;
    for (auto _ : state) {
        screen->moveDirection(d);
        for (int f = 0; f < SHIFT_FRAMES; ++f)
            Screen::frame();
        d = d % 8 + 1;
    }
    state.SetItemsProcessed(state.iterations() * SHIFT_FRAMES);
    state.counters["frame_time"] = perFrame();
}
BENCHMARK(BM_ScreenSlideFullBoard)->Unit(benchmark::kMicrosecond);

void BM_ScreenFullBoardAtRest(benchmark::State& state) {
    Screen::instance();
    for (auto _ : state)
        for (int f = 0; f < SHIFT_FRAMES; ++f)
            Screen::frame();
    state.SetItemsProcessed(state.iterations() * SHIFT_FRAMES);
    state.counters["frame_time"] = perFrame();
}
BENCHMARK(BM_ScreenFullBoardAtRest)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithFigures(argc, argv, {});
}
