// Frame step of a busy scene through the platform: 200 sprites, 50 of them running actions; and a
// store write while another connection holds the store's write lock (what that costs a frame).

#include "board/design_size.hpp"
#include "platform/backend/null/null_renderer.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/sprite.hpp"
#include "ratio_reporter.hpp"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <sqlite3.h>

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

void BM_StoreWrite(benchmark::State& state) {
    char dir[] = "/tmp/bg-bench-XXXXXX";
    if (!::mkdtemp(dir)) return state.SkipWithError("no temp dir");
    const std::string path = std::string(dir) + "/store.sqlite";
    {
        pf::KeyValueStore store(path);
        store.setInt("coin", 0);
        sqlite3* other = nullptr;
        const bool locked = state.range(0) != 0;
        if (locked) {
            sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr);
            sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        }
        pf::Log::setEcho(false);
        int i = 0;
        for (auto _ : state)
            store.setInt("coin", ++i);
        pf::Log::setEcho(true);
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(other);
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StoreWrite)->Arg(0)->Arg(1)->ArgNames({"locked"})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithFigures(argc, argv, {});
}
