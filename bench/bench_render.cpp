// Frame time of 300 sprites drawn offscreen through our platform (actions, update, scene walk,
// batching into SDL_RenderGeometry), beside the same quads handed to SDL by a bare loop with no
// platform at all, in the same run; the FIGURE line gives how many times the bare loop's time a
// platform frame costs.

#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/sprite.hpp"
#include "ratio_reporter.hpp"

#include <SDL.h>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr pf::Size FRAME{984, 1750};
constexpr int SPRITES = 300;
constexpr int COLUMNS = 15;
constexpr int TILE_PX = 108;
constexpr int ATLAS_PX = 256;
constexpr float STEP = float(pf::FRAME_INTERVAL);

// A sheet-like texture: one bevelled tile at (2, 2) of a bigger picture.
SDL_Surface* paintAtlas() {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, ATLAS_PX, ATLAS_PX, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < ATLAS_PX; ++y)
        for (int x = 0; x < ATLAS_PX; ++x) {
            auto* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4;
            const bool tile = x >= 2 && y >= 2 && x < 2 + TILE_PX && y < 2 + TILE_PX;
            const bool rim = tile && (x < 12 || y < 12 || x > TILE_PX - 8 || y > TILE_PX - 8);
            p[0] = p[1] = p[2] = Uint8(rim ? 180 : 235);
            p[3] = tile ? 255 : 0;
        }
    return s;
}

// Records the quads a draw hands the back end, to feed the bare loop the very same ones.
class QuadRecorder final : public pf::RenderBackend {
public:
    pf::TexturePtr loadTexture(const std::string&) override { return nullptr; }
    pf::TexturePtr renderText(const std::string&, const pf::TextStyle&) override { return nullptr; }
    pf::Size measureText(const std::string&, const pf::TextStyle&) override { return {}; }
    void beginFrame(pf::Color4B) override { quads.clear(); }
    void drawQuad(const pf::Quad& quad) override { quads.push_back(quad); }
    void endFrame() override {}
    std::vector<pf::Quad> quads;
};

struct Stage {
    std::shared_ptr<pf::SdlRenderer> renderer;
    pf::SpriteFramePtr frame;
};

Stage setUp() {
    Stage stage;
    std::string error;
    stage.renderer = pf::SdlRenderer::createOffscreen(FRAME, error);
    if (!stage.renderer) {
        std::fprintf(stderr, "no offscreen renderer: %s\n", error.c_str());
        std::exit(1);
    }
    pf::Director& director = pf::Director::instance();
    director.reset();
    director.setRenderer(stage.renderer);
    director.setFrameSize(FRAME);
    director.setDesignResolution(FRAME, pf::ResolutionPolicy::FixedWidth);

    SDL_Surface* atlas = paintAtlas();
    stage.frame = std::make_shared<pf::SpriteFrame>();
    stage.frame->name = "tile";
    stage.frame->texture = stage.renderer->createTexture(atlas, "atlas");
    SDL_FreeSurface(atlas);
    stage.frame->rect = {2, 2, float(TILE_PX), float(TILE_PX)};
    stage.frame->originalSize = {float(TILE_PX), float(TILE_PX)};

    // A busy play screen's worth: a grid of cells, a quarter of them moving, a few turned or tinted.
    auto scene = pf::Scene::create();
    for (int i = 0; i < SPRITES; ++i) {
        auto s = pf::Sprite::create();
        s->setSpriteFrame(stage.frame);
        s->setScale(0.6f);
        s->setPosition(40 + float(i % COLUMNS) * 64, 60 + float(i / COLUMNS) * 84);
        if (i % 10 == 3) s->setRotation(15);
        if (i % 5 == 1) s->setColor({235, 87, 87});
        if (i % 4 == 0)
            s->runAction(
                pf::repeatForever(pf::sequence(pf::moveBy(0.5f, {40, 0}), pf::moveBy(0.5f, {-40, 0}))));
        scene->addChild(s, i % 3);
    }
    director.runWithScene(scene);
    director.applyPendingScene();
    director.step(STEP);
    return stage;
}

void BM_PlatformFrame300Sprites(benchmark::State& state) {
    Stage stage = setUp();
    pf::Director& director = pf::Director::instance();
    for (auto _ : state) {
        director.step(STEP);
        director.draw(*stage.renderer);
    }
    state.counters["quads"] = double(stage.renderer->lastFrameQuads());
    state.counters["batches"] = double(stage.renderer->lastFrameBatches());
    director.reset();
    director.setRenderer(nullptr);
}
BENCHMARK(BM_PlatformFrame300Sprites)->Unit(benchmark::kMillisecond);

// The platform's own part of a frame: the same step and scene walk, the quads going nowhere.
void BM_PlatformFrame300SpritesNoPixels(benchmark::State& state) {
    Stage stage = setUp();
    pf::Director& director = pf::Director::instance();
    QuadRecorder recorder;
    for (auto _ : state) {
        director.step(STEP);
        director.draw(recorder);
    }
    state.counters["quads"] = double(recorder.quads.size());
    director.reset();
    director.setRenderer(nullptr);
}
BENCHMARK(BM_PlatformFrame300SpritesNoPixels)->Unit(benchmark::kMicrosecond);

void BM_BareSdlFrame300Quads(benchmark::State& state) {
    Stage stage = setUp();
    QuadRecorder recorder;
    pf::Director::instance().draw(recorder);
    SDL_Renderer* sdl = stage.renderer->sdl();
    auto* texture = static_cast<const pf::SdlTexture*>(stage.frame->texture.get());

    // What a hand-written loop would send: pixels with y down, one geometry call a frame.
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    for (const pf::Quad& q : recorder.quads) {
        const float u0 = q.source.minX() / ATLAS_PX, u1 = q.source.maxX() / ATLAS_PX;
        const float v0 = q.source.minY() / ATLAS_PX, v1 = q.source.maxY() / ATLAS_PX;
        const SDL_FPoint uv[4] = {{u0, v1}, {u1, v1}, {u1, v0}, {u0, v0}};
        const SDL_Color c{q.color.r, q.color.g, q.color.b, q.color.a};
        const int base = int(vertices.size());
        for (int k = 0; k < 4; ++k)
            vertices.push_back({{q.corners[k].x, FRAME.height - q.corners[k].y}, c, uv[k]});
        for (int k : {0, 1, 3, 1, 2, 3})
            indices.push_back(base + k);
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderGeometry(sdl, texture->sdl(), vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size()));
        SDL_RenderFlush(sdl);
    }
    state.counters["quads"] = double(recorder.quads.size());
    pf::Director::instance().reset();
    pf::Director::instance().setRenderer(nullptr);
}
BENCHMARK(BM_BareSdlFrame300Quads)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithFigures(argc, argv,
                                 {{"platform frame of 300 sprites", "BM_PlatformFrame300Sprites",
                                   "BM_BareSdlFrame300Quads", "none set"}});
}
