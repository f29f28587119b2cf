// The move mode's slide on the real screen: a frame while every cell of a full board slides
// (its actions and the drawing through the null renderer), beside a frame of the same board at
// rest. Reported per frame; one slide is 0.7 s, 42 frames.

#include "board/design_size.hpp"
#include "board/play_scene_test_access.hpp"
#include "movemode/rules/shift.hpp"
#include "movemode/special_level_game_scene.hpp"
#include "platform/backend/null/null_renderer.hpp"
#include "platform/base/clock.hpp"
#include "platform/base/files.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/design_resolution.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/sprite_frame.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <stdexcept>

namespace {

constexpr float FRAME = float(pf::FRAME_INTERVAL);
constexpr int SHIFT_FRAMES = 42;

class Screen {
public:
    Screen() {
        pf::Log::setEcho(false);
        std::string dir = (std::filesystem::temp_directory_path() / "blockgame-bench-XXXXXX").string();
        if (!mkdtemp(dir.data())) throw std::runtime_error("no scratch directory");
        dataDir_ = dir;
        auto& director = pf::Director::instance();
        director.reset();
        useDesignView(director);
        director.setRenderer(std::make_shared<pf::NullRenderer>());
        pf::Random::seed(7);
        pf::KeyValueStore::resetInstance();
        pf::Files::instance().setWritableDir(dataDir_);
        pf::Files::instance().setResourceRoot(
            std::filesystem::path(BLOCKGAME_BUILD_RES_DIR).parent_path().string());
        for (const char* sheet : {"res/csb/cube.plist", "res/csb/main.plist", "res/csb/item.plist"})
            pf::SpriteFrameCache::instance().addSheet(sheet);
        screen_ = SpecialLevelGameScene::create();
        if (!screen_)
            throw std::runtime_error("the move-mode layout did not build; build with BLOCKGAME_ASSETS=ON");
        director.runWithScene(screen_);
        director.applyPendingScene();
        screen_->setSpecialLevel(true);
        screen_->initWithLevel(1);
        // No refill after each slide: only the slide is measured.
        PlaySceneTestAccess::setNoviceGuide(*screen_, true);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                screen_->putBoardCell(r, c, (1 + (r + c) % 6) * 10 + 6);
    }
    ~Screen() {
        screen_.reset();
        pf::Director::instance().reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    SpecialLevelGameScene* operator->() { return screen_.get(); }
    static void frame() {
        pf::Clock::advance(FRAME);
        pf::Director::instance().step(FRAME);
    }
    static Screen& instance() {
        static Screen screen;
        return screen;
    }

private:
    std::string dataDir_;
    std::shared_ptr<SpecialLevelGameScene> screen_;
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

BENCHMARK_MAIN();
