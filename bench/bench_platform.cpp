// Frame step of a busy scene through the platform: 200 sprites, 50 of them running actions.

#include "board/design_size.hpp"
#include "platform/backend/null/null_renderer.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/sprite.hpp"

#include <benchmark/benchmark.h>

namespace {

void BM_FrameStep200Sprites50Actions(benchmark::State& state) {
    auto& director = pf::Director::instance();
    director.reset();
    useDesignView(director);
    auto renderer = std::make_shared<pf::NullRenderer>();
    director.setRenderer(renderer);
    auto texture = std::make_shared<pf::Texture>();
    texture->width = texture->height = 108;
    auto frame = std::make_shared<pf::SpriteFrame>();
    frame->name = "cell";
    frame->texture = texture;
    frame->rect = {0, 0, 108, 108};
    frame->originalSize = {108, 108};

    auto scene = pf::Scene::create();
    for (int i = 0; i < 200; ++i) {
        auto s = pf::Sprite::create();
        s->setSpriteFrame(frame);
        s->setPosition(float(i % 20) * 50, float(i / 20) * 100);
        scene->addChild(s, i % 3);
        if (i % 4 == 0)
            s->runAction(
                pf::repeatForever(pf::sequence(pf::moveBy(0.5f, {40, 0}), pf::moveBy(0.5f, {-40, 0}))));
    }
    director.runWithScene(scene);
    director.applyPendingScene();
    for (auto _ : state) {
        director.step(float(pf::FRAME_INTERVAL));
        director.draw(*renderer);
    }
    state.counters["quads"] = static_cast<double>(renderer->lastFrameQuads());
    director.reset();
}
BENCHMARK(BM_FrameStep200Sprites50Actions)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
