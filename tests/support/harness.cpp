#include "support/harness.hpp"

#include "board/design_size.hpp"
#include "bridge/bridge.hpp"
#include "platform/base/clock.hpp"
#include "platform/base/context.hpp"
#include "platform/base/file_writer.hpp"
#include "platform/base/files.hpp"
#include "platform/base/http.hpp"
#include "platform/base/log.hpp"
#include "platform/base/random.hpp"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace testing_support {

std::string makeTempDir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    return pattern;
}

void removeTree(const std::string& dir) {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

std::string builtResourceRoot() {
    return std::filesystem::path(BLOCKGAME_BUILD_RES_DIR).parent_path().string();
}

Harness::Harness(std::uint32_t seed)
    : dataDir_(makeTempDir()), host_(std::make_shared<pf::NativeHostTable>()),
      renderer_(std::make_shared<pf::NullRenderer>()) {
    pf::Log::setEcho(std::getenv("BLOCKGAME_TEST_LOG") != nullptr);
    pf::Log::clearRecent();
    pf::Context::instance().reset(); // whatever an earlier test left
    install(START_TIME);
    pf::Random::seed(seed);
    // The game's client starts once its first frame is out; the screens here are past that.
    pf::HttpClient::instance().start();
}

void Harness::install(std::int64_t clock) {
    useDesignView(pf::Director::instance());
    pf::Director::instance().setRenderer(renderer_);
    pf::HostCalls::install(host_);
    bridge::installTelemetryIdentity();
    pf::Clock::setManual(clock);
    pf::Files::instance().setWritableDir(dataDir_);
    pf::Files::instance().setResourceRoot(builtResourceRoot());
}

void Harness::restart() {
    const std::int64_t now = pf::Clock::now();
    pf::Context::instance().reset();
    install(now);
}

Harness::~Harness() {
    pf::Context::instance().reset();
    removeTree(dataDir_);
}

void Harness::run(const pf::ScenePtr& scene) {
    director().runWithScene(scene);
    director().applyPendingScene();
}

void Harness::push(const pf::ScenePtr& scene) {
    director().pushScene(scene);
    director().applyPendingScene();
}

void Harness::frame() {
    pf::Clock::advance(FRAME);
    director().step(FRAME);
    // Saves land at once, so a test reads the file right after the frame that saved it.
    pf::FileWriter::instance().flush();
}

void Harness::frames(int count) {
    for (int i = 0; i < count; ++i)
        frame();
}

void Harness::advance(float seconds) {
    frames(static_cast<int>(std::lround(seconds / FRAME)));
}

void Harness::down(pf::Vec2 world, int id) {
    director().touches().began(id, world);
}
void Harness::move(pf::Vec2 world, int id) {
    director().touches().moved(id, world);
}
void Harness::up(pf::Vec2 world, int id) {
    director().touches().ended(id, world);
}
void Harness::cancel(int id) {
    director().touches().cancelled(id);
}

void Harness::tap(pf::Vec2 world) {
    down(world);
    up(world);
}

void Harness::drag(pf::Vec2 from, pf::Vec2 to, float seconds) {
    down(from);
    const int steps = std::max(1, static_cast<int>(std::lround(seconds / FRAME)));
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        move(from + (to - from) * t);
        frame();
    }
    up(to);
}

} // namespace testing_support
