// Frame step of a busy scene through the platform: 200 sprites, 50 of them running actions.

#include "platform/backend/null/null_renderer.hpp"
#include "platform/scene/action.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/sprite.hpp"

#include <benchmark/benchmark.h>
#include <cmath>

namespace {

// A forever-wobbling move, so the 50 actions never finish during the run.
class Wobble final : public pf::IntervalAction {
public:
    Wobble() : IntervalAction(1.0f) {}
    void update(float t) override {
        if (target_) target_->setPositionX(origin_ + 40 * std::sin(t * 6.2831853f));
    }
    void startWithTarget(pf::Node* target) override {
        IntervalAction::startWithTarget(target);
        origin_ = target->position().x;
    }
    float step(float dt) override {
        const float left = IntervalAction::step(dt);
        if (done_) startWithTarget(target_); // loop
        return left;
    }
    pf::ActionPtr clone() const override { return std::make_shared<Wobble>(); }

private:
    float origin_ = 0;
};

void BM_FrameStep200Sprites50Actions(benchmark::State& state) {
    auto& director = pf::Director::instance();
    director.reset();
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
        if (i % 4 == 0) s->runAction(std::make_shared<Wobble>());
    }
    director.runWithScene(scene);
    director.applyPendingScene();
    for (auto _ : state) {
        director.step(1.0f / 60);
        director.draw(*renderer);
    }
    state.counters["quads"] = static_cast<double>(renderer->lastFrameQuads());
    director.reset();
}
BENCHMARK(BM_FrameStep200Sprites50Actions)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
