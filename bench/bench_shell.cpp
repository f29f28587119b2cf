// From launch: the peak resident memory of launch → home → classic → home; and trips home and
// back: resident memory after ten trips, its growth over the next hundred, thousand and ten thousand,
// and the depth of the screen stack at the end. Every trip builds a new home screen and enters the
// classic screen again; memory kept per trip would show here.

#include "board/design_size.hpp"
#include "board/go_home.hpp"
#include "bridge/bridge.hpp"
#include "classic/game_scene.hpp"
#include "platform/backend/null/null_renderer.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/clock.hpp"
#include "platform/base/context.hpp"
#include "platform/base/files.hpp"
#include "platform/base/host_calls.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/director.hpp"
#include "quick.hpp"
#include "ratio_reporter.hpp"
#include "shell/game_application.hpp"
#include "shell/home_scene.hpp"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>

namespace {

constexpr float FRAME_S = 1.0f / 60;

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void frames(int count) {
    for (int i = 0; i < count; ++i) {
        pf::Clock::advance(FRAME_S);
        pf::Director::instance().step(FRAME_S);
    }
}

void tap(const char* name) {
    pf::Scene* scene = pf::Director::instance().runningScene();
    pf::Node* node = scene ? scene->findByName(name, true) : nullptr;
    if (!node) throw std::runtime_error(std::string("no ") + name);
    const pf::Rect box = node->worldBoundingBox();
    pf::Director::instance().touches().began(0, {box.midX(), box.midY()});
    pf::Director::instance().touches().ended(0, {box.midX(), box.midY()});
}

// Home → classic (one second after the button) → home again.
void trip() {
    frames(45); // the home screen's entrance
    tap("btn_classic");
    frames(62);
    if (!dynamic_cast<GameScene*>(pf::Director::instance().runningScene()))
        throw std::runtime_error("the classic screen did not open");
    GoHome::run();
    frames(1);
}

// The records kept for dumps and tests (log lines, host calls, sounds) are bounded but fill over
// the first thousands of trips; emptied after each trip, what remains is the game's own memory.
void forgetRecords(pf::NativeHostTable& host) {
    host.clearCalls();
    pf::Audio::record() = {};
    pf::Log::clearRecent();
}

// Peak resident memory of the process so far ("VmHWM"), in kB.
long peakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

// A launch on a scratch writable directory with the build's resources and a host whose
// start-up ad is ready; taken down again at the end of the benchmark.
class Launched {
public:
    Launched() : host_(std::make_shared<pf::NativeHostTable>()) {
        pf::Log::setEcho(false);
        dir_ = (std::filesystem::temp_directory_path() / "blockgame-bench-XXXXXX").string();
        if (!mkdtemp(dir_.data())) throw std::runtime_error("no scratch directory");
        host_->setHandler(bridge::className_appActivity, "isAdReady", "()Z",
                          [](const std::vector<pf::HostValue>&) { return true; });
        pf::HostCalls::install(host_);
        auto& director = pf::Director::instance();
        director.reset();
        useDesignView(director);
        director.setRenderer(std::make_shared<pf::NullRenderer>());
        pf::Random::seed(7);
        pf::Clock::setManual(1'800'000'000);
        pf::KeyValueStore::resetInstance();
        pf::Files::instance().setWritableDir(dir_);
        pf::Files::instance().setResourceRoot(
            std::filesystem::path(BLOCKGAME_BUILD_RES_DIR).parent_path().string());
        pf::Application::install(std::make_unique<GameApplication>());
        pf::Application::current()->applicationDidFinishLaunching();
        frames(90); // the loading screen, then the first home screen
        if (!dynamic_cast<HomeScene*>(director.runningScene())) throw std::runtime_error("no home screen");
    }
    ~Launched() {
        pf::Context::instance().reset(); // as the desktop program ends: the screens, then the services
        std::filesystem::remove_all(dir_);
    }
    Launched(const Launched&) = delete;
    Launched& operator=(const Launched&) = delete;

    void trips(int count) {
        for (int i = 0; i < count; ++i) {
            trip();
            forgetRecords(*host_);
        }
    }

private:
    std::string dir_;
    std::shared_ptr<pf::NativeHostTable> host_;
};

// Registered first, so nothing before it in this process raised the peak.
void BM_PeakLaunchHomeClassicHome(benchmark::State& state) {
    for (auto _ : state) {
        Launched app;
        app.trips(1);
        state.counters["peak_rss_kb"] = double(peakKb());
    }
}
BENCHMARK(BM_PeakLaunchHomeClassicHome)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TripsHomeAndBack(benchmark::State& state) {
    for (auto _ : state) {
        Launched app;
        app.trips(bench::fullOrQuick(10, 1));
        const long afterTen = residentKb();
        app.trips(bench::fullOrQuick(100, 1));
        const long afterHundredTen = residentKb();
        app.trips(bench::fullOrQuick(1000, 1));
        const long afterThousand = residentKb();
        app.trips(bench::fullOrQuick(10000, 1));
        state.counters["rss_kb_after_10"] = double(afterTen);
        state.counters["rss_kb_growth_next_100"] = double(afterHundredTen - afterTen);
        state.counters["rss_kb_growth_next_1000"] = double(afterThousand - afterHundredTen);
        state.counters["rss_kb_growth_next_10000"] = double(residentKb() - afterThousand);
        state.counters["stack_depth"] = double(pf::Director::instance().sceneStack().size());
    }
}
BENCHMARK(BM_TripsHomeAndBack)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return bench::runWithFigures(argc, argv, {});
}
