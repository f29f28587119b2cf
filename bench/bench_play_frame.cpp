// The busiest frame of the classic play screen, through the desktop's renderer offscreen: a full
// board, a drop that clears two rows (16 cells) on a combo with its bursts, the combo panel and
// its labels, the score counter rolling, and the next piece held over the board with its preview.
// The renderer is the window's OpenGL one (SDL's offscreen video driver, Mesa's software OpenGL
// here), or SDL's software renderer where there is no OpenGL or BENCH_SOFTWARE_RENDERER is set.
// Every measured frame ends the same way in both loops: presented, then one pixel read back, so
// the time includes the drawing itself and not only handing it over.
// BENCH_PLAY_FRAME_SHOT=FILE writes that frame as a PNG.
// Beside it, in the same run: a bare SDL loop drawing the very quads of that frame with the same
// textures, and the game's own part of the frame (update and building the draw list) alone.

#include "board/design_size.hpp"
#include "board/keys.hpp"
#include "board/play_scene.hpp"
#include "board/script_probe.hpp"
#include "desktop/app_factory.hpp"
#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/base/context.hpp"
#include "platform/base/files.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/application.hpp"
#include "platform/scene/director.hpp"
#include "ratio_reporter.hpp"

#include <SDL.h>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace {

constexpr float STEP = 1.0f / 60;
// Measured frames move the clock this little, so every one of them is that busiest frame.
constexpr float HELD_STEP = 1e-9f;

// Records the quads a draw hands the back end; pictures and texts come from the real one, so a
// label drawn here has the texture it has on the screen.
class QuadRecorder final : public pf::RenderBackend {
public:
    explicit QuadRecorder(pf::RenderBackend& real) : real_(real) {}
    pf::TexturePtr loadTexture(const std::string& path) override { return real_.loadTexture(path); }
    pf::TexturePtr renderText(const std::string& text, const pf::TextStyle& style) override {
        return real_.renderText(text, style);
    }
    pf::Size measureText(const std::string& text, const pf::TextStyle& style) override {
        return real_.measureText(text, style);
    }
    void beginFrame(pf::Color4B) override { quads.clear(); }
    void drawQuad(const pf::Quad& quad) override { quads.push_back(quad); }
    void endFrame() override {}
    std::vector<pf::Quad> quads;

private:
    pf::RenderBackend& real_;
};

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_play_frame: %s\n", why.c_str());
    std::exit(1);
}

PlayScene* playScreen() {
    auto* screen = dynamic_cast<PlayScene*>(pf::Director::instance().runningScene());
    if (!screen) fail("the classic screen is not running");
    return screen;
}

// Waits until the frame is drawn.
void finishFrame(SDL_Renderer* sdl) {
    SDL_RenderPresent(sdl);
    Uint32 pixel = 0;
    const SDL_Rect one{0, 0, 1, 1};
    SDL_RenderReadPixels(sdl, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
    benchmark::DoNotOptimize(pixel);
}

void frame(pf::SdlRenderer& renderer, float dt = STEP) {
    pf::Director::instance().step(dt);
    pf::Director::instance().draw(renderer);
    finishFrame(renderer.sdl());
}

// Picks a slot's piece up and moves its origin over a board cell, as a finger would, a frame at a
// time; `release` lets go there.
pf::Vec2 drag(pf::SdlRenderer& renderer, int slot, int row, int column, int frames, bool release) {
    PlayScene* screen = playScreen();
    pf::TouchDispatcher& touches = pf::Director::instance().touches();
    pf::Vec2 finger = *PlayScreenProbe(*screen).slotWorldPosition(slot);
    touches.began(0, finger);
    frame(renderer);
    const pf::Vec2 cell = *PlayScreenProbe(*screen).cellWorldPosition(row, column);
    for (int i = 0; i < frames; ++i) {
        const auto origin = PlayScreenProbe(*screen).draggedPieceOrigin();
        if (!origin)
            fail("slot " + std::to_string(slot) + ": no piece picked up" +
                 (!pf::Director::instance().overlay().children().empty() ? " (something lies over the screen)"
                                                                         : ""));
        finger = finger + (cell - *origin) * 0.6f;
        touches.moved(0, finger);
        frame(renderer);
    }
    if (release) {
        touches.ended(0, finger);
        frame(renderer);
    }
    return finger;
}

// The classic screen started as `blockgame --scene classic` starts it, played to the busiest
// frame. Built once for every benchmark of this file.
class Stage {
public:
    static Stage& instance() {
        static Stage stage;
        return stage;
    }
    pf::SdlRenderer& renderer() { return *renderer_; }
    const std::string& rendererName() const { return name_; }

private:
    Stage() {
        pf::Log::setEcho(false);
        std::string error;
        if (!std::getenv("BENCH_SOFTWARE_RENDERER")) {
            setenv("SDL_VIDEODRIVER", "offscreen", 0);
            if (SDL_Init(SDL_INIT_VIDEO) == 0)
                window_ = SDL_CreateWindow("bench", 0, 0, int(DESIGN_SIZE.width), int(DESIGN_SIZE.height),
                                           SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
            if (window_) renderer_ = pf::SdlRenderer::createForWindow(window_, error);
        }
        if (!renderer_) renderer_ = pf::SdlRenderer::createOffscreen(DESIGN_SIZE, error);
        if (!renderer_) fail("no offscreen renderer: " + error);
        name_ = renderer_->driverName();
        std::string dir = (std::filesystem::temp_directory_path() / "blockgame-bench-XXXXXX").string();
        if (!mkdtemp(dir.data())) fail("no scratch directory");
        dataDir_ = dir;
        pf::Director& director = pf::Director::instance();
        director.reset();
        director.setRenderer(renderer_);
        useDesignView(director);
        pf::Random::seed(7);
        pf::KeyValueStore::resetInstance();
        pf::Files::instance().setWritableDir(dataDir_);
        pf::Files::instance().setResourceRoot(
            std::filesystem::path(BLOCKGAME_BUILD_RES_DIR).parent_path().string());
        // A fresh data folder would start the first-game tutorial, which locks the outer slots.
        keys::set(keys::isFinishGuide, true);
        auto app = desktop::makeApplication("classic");
        pf::Application* current = app.get();
        pf::Application::install(std::move(app));
        if (!current->applicationDidFinishLaunching()) fail("the classic screen did not start");
        for (int i = 0; i < 90; ++i) // the screen's "in" animation
            frame(*renderer_);
        if (playScreen()->noviceGuide()) fail("the classic screen started its tutorial");
        setUpTheClear();
    }
    // As the desktop program ends: the screens go before the services they listen to.
    ~Stage() {
        pf::Context::instance().reset();
        pf::Director::instance().setRenderer(nullptr);
        renderer_.reset();
        if (window_) SDL_DestroyWindow(window_);
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    // A full board but for ten cells. A single cell on (5, 7) clears row 5; just as the counter
    // starts rolling for it, a standing domino on column 1 clears rows 6 and 7 (16 cells) on a
    // combo; then the 2 x 2 square is held over the cleared rows.
    void setUpTheClear() {
        PlayScene* screen = playScreen();
        const int holes[][2] = {{0, 0}, {0, 5}, {1, 1}, {1, 6}, {2, 2}, {3, 3},
                                {4, 4}, {4, 7}, {5, 7}, {6, 1}, {7, 1}};
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c) {
                bool hole = false;
                for (const auto& h : holes)
                    hole = hole || (h[0] == r && h[1] == c);
                if (!hole && !rules::occupied(screen->model().bits(), r, c))
                    screen->putBoardCell(r, c, 30 + (r + c) % 6);
            }
        screen->flushPreblock(0, 0); // single cell
        screen->flushPreblock(1, 2); // standing domino
        screen->flushPreblock(2, 9); // 2 x 2 square
        frame(*renderer_);

        drag(*renderer_, 0, 5, 7, 12, true);
        if (rules::occupied(screen->model().bits(), 5, 0)) fail("the first drop cleared nothing");
        // The counter waits 0.9 s after a clear; the second drop lands as it begins to roll.
        for (int i = 0; i < 41; ++i)
            frame(*renderer_);
        drag(*renderer_, 1, 7, 1, 12, true);
        if (rules::occupied(screen->model().bits(), 6, 0)) fail("the second drop cleared nothing");
        drag(*renderer_, 2, 6, 4, 6, false);
        if (const char* shot = std::getenv("BENCH_PLAY_FRAME_SHOT")) {
            std::string error;
            if (!renderer_->saveScreenshot(shot, error)) fail(error);
        }
    }

    SDL_Window* window_ = nullptr;
    std::shared_ptr<pf::SdlRenderer> renderer_;
    std::string name_;
    std::string dataDir_;
};

void BM_BusiestPlayFrame(benchmark::State& state) {
    Stage& stage = Stage::instance();
    pf::Director& director = pf::Director::instance();
    for (auto _ : state) {
        director.step(HELD_STEP);
        director.draw(stage.renderer());
        finishFrame(stage.renderer().sdl());
    }
    state.SetLabel(stage.rendererName());
    state.counters["quads"] = double(stage.renderer().lastFrameQuads());
    state.counters["batches"] = double(stage.renderer().lastFrameBatches());
}
BENCHMARK(BM_BusiestPlayFrame)->Unit(benchmark::kMillisecond);

// The game's own part: the same step and scene walk, the quads going nowhere.
void BM_BusiestPlayFrameNoPixels(benchmark::State& state) {
    Stage& stage = Stage::instance();
    pf::Director& director = pf::Director::instance();
    QuadRecorder recorder(stage.renderer());
    for (auto _ : state) {
        director.step(HELD_STEP);
        director.draw(recorder);
    }
    state.counters["quads"] = double(recorder.quads.size());
}
BENCHMARK(BM_BusiestPlayFrameNoPixels)->Unit(benchmark::kMillisecond);

// What a hand-written loop would send for the frame's quads: y down, one geometry call per run of
// one texture.
struct BareRun {
    SDL_Texture* texture;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

std::vector<BareRun> bareRuns(Stage& stage) {
    QuadRecorder recorder(stage.renderer());
    pf::Director::instance().draw(recorder);
    std::vector<BareRun> runs;
    const float height = DESIGN_SIZE.height;
    for (const pf::Quad& q : recorder.quads) {
        SDL_Texture* texture = q.texture ? static_cast<const pf::SdlTexture*>(q.texture)->sdl() : nullptr;
        if (runs.empty() || runs.back().texture != texture) runs.push_back({texture, {}, {}});
        BareRun& run = runs.back();
        SDL_FPoint uv[4] = {};
        if (q.texture) {
            const float w = float(q.texture->width), h = float(q.texture->height);
            const float u0 = q.source.minX() / w, u1 = q.source.maxX() / w;
            const float v0 = q.source.minY() / h, v1 = q.source.maxY() / h;
            uv[0] = {u0, v1};
            uv[1] = {u1, v1};
            uv[2] = {u1, v0};
            uv[3] = {u0, v0};
        }
        const SDL_Color c{q.color.r, q.color.g, q.color.b, q.color.a};
        const int base = int(run.vertices.size());
        for (int k = 0; k < 4; ++k)
            run.vertices.push_back({{q.corners[k].x, height - q.corners[k].y}, c, uv[k]});
        for (int k : {0, 1, 3, 1, 2, 3})
            run.indices.push_back(base + k);
    }
    return runs;
}

void bareFrame(SDL_Renderer* sdl, const std::vector<BareRun>& runs) {
    SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
    SDL_RenderClear(sdl);
    for (const BareRun& run : runs)
        SDL_RenderGeometry(sdl, run.texture, run.vertices.data(), int(run.vertices.size()),
                           run.indices.data(), int(run.indices.size()));
    finishFrame(sdl);
}

void BM_BareSdlBusiestQuads(benchmark::State& state) {
    Stage& stage = Stage::instance();
    const auto runs = bareRuns(stage);
    for (auto _ : state)
        bareFrame(stage.renderer().sdl(), runs);
    state.SetLabel(stage.rendererName());
    long quads = 0;
    for (const BareRun& run : runs)
        quads += long(run.indices.size() / 6);
    state.counters["quads"] = double(quads);
    state.counters["batches"] = double(runs.size());
}
BENCHMARK(BM_BareSdlBusiestQuads)->Unit(benchmark::kMillisecond);

// The two frames taken in turns, so that whatever else the machine does weighs on both alike.
void BM_BusiestPlayFrameAndBareInTurns(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Stage& stage = Stage::instance();
    const auto runs = bareRuns(stage);
    pf::Director& director = pf::Director::instance();
    SDL_Renderer* sdl = stage.renderer().sdl();
    double game = 0, bare = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        director.step(HELD_STEP);
        director.draw(stage.renderer());
        finishFrame(sdl);
        const auto t1 = Clock::now();
        bareFrame(sdl, runs);
        const auto t2 = Clock::now();
        game += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
    }
    state.SetLabel(stage.rendererName());
    state.counters["game_s"] = benchmark::Counter(game, benchmark::Counter::kAvgIterations);
    state.counters["bare_s"] = benchmark::Counter(bare, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BusiestPlayFrameAndBareInTurns)->Unit(benchmark::kMillisecond);

// The drag of the browser's frame benchmark (bench/web_first_frame.mjs) on this build, for the
// ratio between the two: a board full but for its diagonal, a single cell picked up from the
// middle slot and moved a frame at a time from the slot to 240 units above cell (4, 4) and back,
// 60 frames each way. A frame is stepped, drawn and presented, not waited for: the browser's
// figure does not wait for its GPU either. Runs last, as it changes the Stage's board.
std::vector<double> dragFrameMs;

void BM_DragOverAFullBoard(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    Stage& stage = Stage::instance();
    pf::SdlRenderer& renderer = stage.renderer();
    PlayScene* screen = playScreen();
    pf::TouchDispatcher& touches = pf::Director::instance().touches();
    static bool held = false;
    static pf::Vec2 from, to;
    if (!held) {
        touches.cancelled(0); // the Stage's held square goes back to its slot
        for (int i = 0; i < 120; ++i)
            frame(renderer);
        for (int r = 0; r < 8; ++r)
            for (int c = 0; c < 8; ++c)
                if (r != c && !rules::occupied(screen->model().bits(), r, c))
                    screen->putBoardCell(r, c, 30 + (r + c) % 6);
        for (int slot = 0; slot < 3; ++slot)
            screen->flushPreblock(slot, 0);
        frame(renderer);
        from = *PlayScreenProbe(*screen).slotWorldPosition(1);
        to = *PlayScreenProbe(*screen).cellWorldPosition(4, 4) + pf::Vec2{0, 240};
        touches.began(0, from);
        frame(renderer);
        if (!PlayScreenProbe(*screen).draggedPieceOrigin()) fail("the middle slot's piece was not picked up");
        held = true;
    }
    int i = 0;
    for (auto _ : state) {
        const float t = float(i % 60) / 59, k = (i / 60) % 2 ? 1 - t : t;
        ++i;
        touches.moved(0, from + (to - from) * k);
        const auto t0 = Clock::now();
        pf::Director::instance().step(STEP);
        pf::Director::instance().draw(renderer);
        SDL_RenderPresent(renderer.sdl());
        dragFrameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    state.SetLabel(stage.rendererName());
}
BENCHMARK(BM_DragOverAFullBoard)->Iterations(240)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    const int status = bench::runWithFigures(
        argc, argv,
        {{"busiest play frame", "BM_BusiestPlayFrame", "BM_BareSdlBusiestQuads", "at most 1.2"},
         {"busiest play frame", "game_s", "bare_s", "at most 1.2", "BM_BusiestPlayFrameAndBareInTurns"},
         {"busiest frame, the game's own work", "BM_BusiestPlayFrameNoPixels", "BM_BareSdlBusiestQuads",
          "under 0.5 ms"}});
    if (!dragFrameMs.empty()) {
        std::sort(dragFrameMs.begin(), dragFrameMs.end());
        std::printf("FIGURE frame on this build while a piece is dragged over a full board (step + draw): "
                    "median %.2f ms, 99th percentile %.2f ms over %zu frames\n",
                    dragFrameMs[dragFrameMs.size() / 2], dragFrameMs[dragFrameMs.size() * 99 / 100],
                    dragFrameMs.size());
    }
    return status;
}
