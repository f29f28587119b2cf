// Telemetry against servers on 127.0.0.1 that refuse, never answer or answer after 5 s, beside no
// telemetry at all and a server that answers at once:
//   BM_FrameWork/<server>  the classic play screen at 60 frames a second of real time for 15 s, a
//                          piece dragged over the board and back all the while, and an ad's two
//                          reports every half second (far more than a game sends). Each frame's
//                          own work (step, draw, the reports it makes) is timed; the counters give
//                          its median, 99th percentile and maximum in microseconds, and the median
//                          of the frames that made reports.
//   BM_ShutDown/<server>   the HTTP client's shutdown with an ad's two reports still out.
//   BM_Quit/<server>       the whole `blockgame --headless` run of "hostcall showLoadingAd, quit"
//                          (start-up included), as a player's quit meets it.

#include "board/design_size.hpp"
#include "board/script_probe.hpp"
#include "classic/game_scene.hpp"
#include "platform/backend/null/null_renderer.hpp"
#include "platform/base/files.hpp"
#include "platform/base/http.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "quick.hpp"
#include "ratio_reporter.hpp"
#include "support/local_http_server.hpp"
#include "telemetry/identity.hpp"
#include "telemetry/net_log_tool.hpp"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::LocalHttpServer;

// The quick pass keeps two report rounds a server.
const int FRAMES = bench::fullOrQuick(15 * 60, 61);
constexpr double FRAME_S = 1.0 / 60;
constexpr int REPORT_EVERY = 30; // frames between two ad reports
constexpr int DRAG_FRAMES = 40;  // a drag over the board, then back to its slot and released

enum Server { NONE, LIVE, REFUSED, SILENT, LATE };
const char* const SERVER_NAMES[] = {"none", "live", "refused", "silent", "late_5s"};

// The servers live for the whole run: a silent one must still hold its connections when the next
// benchmark starts.
std::string baseUrl(Server server) {
    static LocalHttpServer live;
    static LocalHttpServer silent(LocalHttpServer::Mode::NeverAnswer);
    static LocalHttpServer late(LocalHttpServer::Mode::AnswerLate, std::chrono::seconds(5));
    static const std::uint16_t closed = LocalHttpServer::closedPort();
    switch (server) {
    case LIVE:
        return live.baseUrl();
    case REFUSED:
        return "http://127.0.0.1:" + std::to_string(closed);
    case SILENT:
        return silent.baseUrl();
    case LATE:
        return late.baseUrl();
    default:
        return "";
    }
}

std::string scratchDir() {
    std::string dir = (std::filesystem::temp_directory_path() / "blockgame-bench-XXXXXX").string();
    if (!mkdtemp(dir.data())) throw std::runtime_error("no scratch directory");
    return dir;
}

// The classic screen built from the resource build, as bench_board makes it.
class Screen {
public:
    Screen() : dataDir_(scratchDir()) {
        pf::Log::setEcho(false);
        auto& director = pf::Director::instance();
        director.reset();
        useDesignView(director);
        director.setRenderer(renderer_);
        pf::Random::seed(7);
        pf::KeyValueStore::resetInstance();
        pf::Files::instance().setWritableDir(dataDir_);
        pf::Files::instance().setResourceRoot(
            std::filesystem::path(BLOCKGAME_BUILD_RES_DIR).parent_path().string());
        for (const char* sheet : {"res/csb/cube.plist", "res/csb/main.plist"})
            pf::SpriteFrameCache::instance().addSheet(sheet);
        setTelemetryIdentity({[] { return std::string("bench-device"); },
                              [] { return std::string("bench-idfa"); }, [] { return std::string("1.0"); }});
        screen_ = GameScene::create();
        if (!screen_)
            throw std::runtime_error("the classic layout did not build; build with BLOCKGAME_ASSETS=ON");
        director.runWithScene(screen_);
        director.applyPendingScene();
        screen_->initWithLevel(1);
        for (int frame = 0; frame < 2 * (DRAG_FRAMES + 2); ++frame) { // first-use costs out of the way
            input(frame);
            step();
        }
    }
    ~Screen() {
        screen_.reset();
        pf::Director::instance().reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir_, ec);
    }

    // One frame's input: frame 0 of a cycle picks slot 0's piece up, the middle frames carry it in
    // a circle over the board (drop previews and line highlights), the last one returns it.
    void input(int frame) {
        auto& touches = pf::Director::instance().touches();
        const int phase = frame % (DRAG_FRAMES + 2);
        const auto slot = PlayScreenProbe(*screen_).slotWorldPosition(0);
        const auto centre = PlayScreenProbe(*screen_).cellWorldPosition(4, 4);
        if (!slot || !centre) return;
        if (phase == 0) {
            touches.began(0, *slot);
        } else if (phase <= DRAG_FRAMES) {
            const float a = float(phase) / DRAG_FRAMES * 6.2832f;
            touches.moved(0, *centre + pf::Vec2{300 * std::cos(a), 300 * std::sin(a)});
        } else {
            touches.ended(0, *slot);
        }
    }
    void step() {
        auto& director = pf::Director::instance();
        director.step(float(FRAME_S));
        director.draw(*renderer_);
    }

    static Screen& instance() {
        static Screen screen;
        return screen;
    }

private:
    std::string dataDir_;
    std::shared_ptr<pf::NullRenderer> renderer_ = std::make_shared<pf::NullRenderer>();
    std::shared_ptr<GameScene> screen_;
};

void BM_FrameWork(benchmark::State& state) {
    const auto server = static_cast<Server>(state.range(0));
    Screen& screen = Screen::instance();
    NetLogTool telemetry;
    telemetry.setBaseUrl(baseUrl(server));
    std::vector<double> frameUs;
    std::vector<double> reportFrameUs; // the frames that made the reports
    frameUs.reserve(FRAMES);
    int frame = 0;
    auto due = Clock::now();
    for (auto _ : state) {
        std::this_thread::sleep_until(due); // a frame's slot of real time, outside the measure
        due += std::chrono::microseconds(long(FRAME_S * 1e6));
        const auto start = Clock::now();
        screen.input(frame);
        if (frame % REPORT_EVERY == 0) {
            telemetry.eventCount("loadingAd");
            telemetry.interstitialShowed();
        }
        screen.step();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        frameUs.push_back(seconds * 1e6);
        if (frame % REPORT_EVERY == 0) reportFrameUs.push_back(seconds * 1e6);
        ++frame;
    }
    std::sort(frameUs.begin(), frameUs.end());
    const auto at = [&](double q) {
        return frameUs[std::min(frameUs.size() - 1, std::size_t(q * frameUs.size()))];
    };
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["max_us"] = frameUs.back();
    std::sort(reportFrameUs.begin(), reportFrameUs.end());
    state.counters["p50_report_frame_us"] = reportFrameUs[reportFrameUs.size() / 2];
    state.counters["max_report_frame_us"] = reportFrameUs.back();
    state.SetLabel(SERVER_NAMES[server]);
    // What a late server still owes is answered before the next server's run.
    if (server == LATE) pf::HttpClient::instance().waitIdle(15000);
}
BENCHMARK(BM_FrameWork)
    ->DenseRange(NONE, LATE)
    ->Iterations(FRAMES)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// One ad's two reports on the game thread, every 10 ms (the worker idle again in between), and the
// HTTP client's get() alone for the same two addresses.
void BM_AdReports(benchmark::State& state) {
    const auto server = static_cast<Server>(state.range(0));
    const bool getOnly = state.range(1) != 0;
    Screen::instance();
    NetLogTool telemetry;
    telemetry.setBaseUrl(baseUrl(server));
    const std::string show = baseUrl(server) + "/app/AdShow.php?app_type=43&ad_type=1";
    const std::string event = baseUrl(server) + "/app/EventCount.php?app_type=43&event_id=loadingAd";
    for (auto _ : state) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const auto start = Clock::now();
        if (getOnly) {
            pf::HttpClient::instance().get(event, [](const pf::HttpResponse&) {});
            pf::HttpClient::instance().get(show, [](const pf::HttpResponse&) {});
        } else {
            telemetry.eventCount("loadingAd");
            telemetry.interstitialShowed();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    pf::HttpClient::instance().pollCompleted();
    state.SetLabel(std::string(SERVER_NAMES[server]) + (getOnly ? " get only" : ""));
}
BENCHMARK(BM_AdReports)
    ->ArgsProduct({{LIVE, REFUSED}, {0, 1}})
    ->Iterations(bench::fullOrQuick(300, 10))
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ShutDown(benchmark::State& state) {
    const auto server = static_cast<Server>(state.range(0));
    const std::string base = baseUrl(server);
    pf::Log::setEcho(false); // the "abandoned" line, once per shutdown
    std::size_t abandoned = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto client = std::make_unique<pf::HttpClient>();
        if (!base.empty()) {
            client->get(base + "/app/EventCount.php?event_id=loadingAd");
            client->get(base + "/app/AdShow.php?ad_type=1");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50)); // both out on the wire
        state.ResumeTiming();
        abandoned += client->shutDown();
        state.PauseTiming();
        client.reset();
        state.ResumeTiming();
    }
    state.counters["abandoned"] = double(abandoned) / double(state.iterations());
    state.SetLabel(SERVER_NAMES[server]);
}
BENCHMARK(BM_ShutDown)
    ->DenseRange(NONE, LATE)
    ->Iterations(bench::fullOrQuick(5, 1))
    ->Unit(benchmark::kMillisecond);

#ifdef BLOCKGAME_EXE
int runQuit(const std::string& script, const std::string& dataDir, const std::string& url) {
    std::vector<std::string> args = {BLOCKGAME_EXE, "--headless", "--script", script,
                                     "--data-dir",  dataDir,      "--seed",   "1"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = {"BLOCKGAME_TELEMETRY_URL=" + url};
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("BLOCKGAME_TELEMETRY_URL=", 0) != 0) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &quiet, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_Quit(benchmark::State& state) {
    const auto server = static_cast<Server>(state.range(0));
    const std::string dir = scratchDir();
    const std::string script = dir + "/quit.txt";
    std::ofstream(script) << "hostcall showLoadingAd\nquit\n";
    for (auto _ : state)
        if (runQuit(script, dir + "/data", baseUrl(server)) != 0) state.SkipWithError("blockgame failed");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    state.SetLabel(SERVER_NAMES[server]);
}
BENCHMARK(BM_Quit)
    ->DenseRange(NONE, LATE)
    ->Iterations(bench::fullOrQuick(5, 1))
    ->Unit(benchmark::kMillisecond);
#endif

} // namespace

int main(int argc, char** argv) {
    return bench::runWithFigures(argc, argv, {});
}
