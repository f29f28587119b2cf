#pragma once
// The headless harness every screen test starts from: a fresh writable directory, a seeded random
// engine, the null renderer, a recording host, a manual clock, and the director stepped by hand in
// frames of 1/60 s. Touches are sent at world positions.

#include "platform/backend/null/null_renderer.hpp"
#include "platform/base/geometry.hpp"
#include "platform/base/host_calls.hpp"
#include "platform/scene/design_resolution.hpp" // FRAME_INTERVAL
#include "platform/scene/director.hpp"

#include <memory>
#include <string>

namespace testing_support {

inline constexpr float FRAME = float(pf::FRAME_INTERVAL);
inline constexpr std::uint32_t DEFAULT_SEED = 20261223;
inline constexpr std::int64_t START_TIME = 1'800'000'000; // a fixed wall-clock start

class Harness {
public:
    explicit Harness(std::uint32_t seed = DEFAULT_SEED);
    ~Harness();
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // The process ends and a new one starts in its place, as a phone's activity re-created in a
    // living process: the context's reset(), then the same writable folder, host, renderer and clock
    // (the random engine goes on).
    void restart();

    const std::string& dataDir() const { return dataDir_; }
    pf::NativeHostTable& host() { return *host_; }
    pf::NullRenderer& renderer() { return *renderer_; }
    pf::Director& director() { return pf::Director::instance(); }

    // Makes `scene` the running scene now (not at the next frame).
    void run(const pf::ScenePtr& scene);
    void push(const pf::ScenePtr& scene);
    pf::Scene* scene() const { return pf::Director::instance().runningScene(); }
    template <class T> T* sceneAs() const { return dynamic_cast<T*>(scene()); }

    void frame();
    void frames(int count);
    // Whole frames covering `seconds` (rounded to the nearest frame); the clock moves with them.
    void advance(float seconds);

    void down(pf::Vec2 world, int id = 0);
    void move(pf::Vec2 world, int id = 0);
    void up(pf::Vec2 world, int id = 0);
    void cancel(int id = 0);
    void tap(pf::Vec2 world);
    // Down at `from`, moves spread over `seconds` of frames, up at `to`.
    void drag(pf::Vec2 from, pf::Vec2 to, float seconds = 0.2f);

private:
    void install(std::int64_t clock);

    std::string dataDir_;
    std::shared_ptr<pf::NativeHostTable> host_;
    std::shared_ptr<pf::NullRenderer> renderer_;
};

// A fresh empty directory under the system's temp dir, removed by the harness (or by hand).
std::string makeTempDir(const std::string& prefix = "blockgame-test-");
void removeTree(const std::string& dir);
// The build's resource root (the folder holding res/), for tests that load real resources.
std::string builtResourceRoot();

} // namespace testing_support
