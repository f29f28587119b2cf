// Frame pacing: two minutes of a classic game in a window, played by the bot's move choice
// (rules::chooseBotMove) dragged a frame at a time as a finger would, on the window's accelerated
// renderer (Mesa's software OpenGL under Xvfb here) at 60 frames a second. Every frame is timed in
// three parts: the game's update, building the draw list (the scene walk that hands the back end
// its quads, text rendered for changed labels included), and the renderer's part (SDL's drawing
// calls and the present, read back by one pixel so it is finished). It prints the distribution of the frame
// times and, for every frame over 16.7 ms, which part made it long and what the game did on it (a drop, a
// deal, a popup). Not a Google benchmark: it ignores the flags bench/run passes. It plays on an X display
// of its own (Xvfb). BENCH_PACING_SECONDS sets the length (3 s in the quick pass).

#include "board/design_size.hpp"
#include "board/play_scene.hpp"
#include "board/rules/bot_policy.hpp"
#include "board/script_probe.hpp"
#include "desktop/app_factory.hpp"
#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/base/context.hpp"
#include "platform/base/files.hpp"
#include "platform/base/http.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/application.hpp"
#include "platform/scene/director.hpp"
#include "quick.hpp"
#include "virtual_display.hpp"

#include <SDL.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr float STEP = 1.0f / 60;
constexpr double BUDGET_MS = 1000.0 / 60;
constexpr int DRAG_FRAMES = 12;
constexpr int SETTLE_FRAMES = 20;     // after a drop: the clear, the counter, the deal
constexpr int GAME_OVER_FRAMES = 480; // the continue offer and the results, then a new game

struct FrameTime {
    double update = 0, drawList = 0, renderer = 0;
    std::string what; // what the game did on this frame, "" for nothing in particular
    double total() const { return update + drawList + renderer; }
};

constexpr const char* PHASES[] = {"idle",     "pressed",  "holding",   "dragging", "dropped", "returned",
                                  "clearing", "shifting", "refilling", "checking", "over",    "away"};

// What the game logged on the frame (a save, a deal, a popup, an ad), each line cut short.
std::string& frameLog() {
    static std::string lines;
    return lines;
}

double ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

[[noreturn]] void fail(const std::string& why) {
    std::fprintf(stderr, "bench_frame_pacing: %s\n", why.c_str());
    std::exit(1);
}

class Session {
public:
    Session(pf::SdlRenderer& renderer, int frames) : renderer_(renderer), frames_(frames) {
        times_.reserve(std::size_t(frames));
    }
    bool done() const { return int(times_.size()) >= frames_; }
    const std::vector<FrameTime>& times() const { return times_; }

    // One frame at the display's pace: update, draw list, drawing and present, then the rest of
    // the 1/60 s slept away.
    void frame(const std::string& what = "") {
        if (done()) return;
        const Clock::time_point start = Clock::now();
        FrameTime t;
        t.what = what;
        pf::Director& director = pf::Director::instance();
        PlayScene* screen = dynamic_cast<PlayScene*>(director.runningScene());
        const auto before = screen ? screen->turnPhase() : rules::TurnPhase::Away;
        frameLog().clear();
        director.step(STEP);
        const Clock::time_point updated = Clock::now();
        screen = dynamic_cast<PlayScene*>(director.runningScene());
        const auto after = screen ? screen->turnPhase() : rules::TurnPhase::Away;
        if (after != before) t.what += std::string(t.what.empty() ? "" : ", ") + PHASES[int(after)];
        if (!frameLog().empty()) t.what += (t.what.empty() ? "logged: " : ", logged: ") + frameLog();
        director.draw(renderer_);
        const Clock::time_point listed = Clock::now();
        renderer_.present();
        Uint32 pixel = 0;
        const SDL_Rect one{0, 0, 1, 1};
        SDL_RenderReadPixels(renderer_.sdl(), &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4);
        const Clock::time_point shown = Clock::now();
        const double inSdl = renderer_.lastFrameSdlSeconds() * 1000;
        t.update = ms(updated - start);
        t.drawList = std::max(0.0, ms(listed - updated) - inSdl);
        t.renderer = ms(shown - listed) + inSdl;
        times_.push_back(std::move(t));
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
        }
        next_ = std::max(next_ + std::chrono::microseconds(16667), shown - std::chrono::microseconds(16667));
        std::this_thread::sleep_until(next_);
    }

private:
    pf::SdlRenderer& renderer_;
    int frames_;
    std::vector<FrameTime> times_;
    Clock::time_point next_ = Clock::now();
};

PlayScene* playScreen() {
    return dynamic_cast<PlayScene*>(pf::Director::instance().runningScene());
}

std::array<int, 3> trayShapes(const PlayScene& screen) {
    std::array<int, 3> tray{};
    for (int i = 0; i < 3; ++i)
        tray[i] = screen.model().slots[i].filled() ? screen.model().slots[i].shapeId : -1;
    return tray;
}

// Drags the move's piece from its slot until its origin is over the move's cell, and drops it;
// false when the piece could not be picked up (the screen is busy).
bool play(Session& session, PlayScene& screen, const rules::BotMove& move) {
    pf::TouchDispatcher& touches = pf::Director::instance().touches();
    const auto slot = PlayScreenProbe(screen).slotWorldPosition(move.slot);
    const auto cell = PlayScreenProbe(screen).cellWorldPosition(move.row, move.column);
    if (!slot || !cell) return false;
    pf::Vec2 finger = *slot;
    touches.began(0, finger);
    session.frame("pick up");
    for (int i = 0; i < DRAG_FRAMES; ++i) {
        const auto origin = PlayScreenProbe(screen).draggedPieceOrigin();
        if (!origin) {
            touches.ended(0, finger);
            session.frame();
            return false;
        }
        const pf::Vec2 target = finger + (*cell - *origin);
        finger = finger + (target - finger) * (1.0f / float(DRAG_FRAMES - i));
        touches.moved(0, finger);
        session.frame();
    }
    touches.ended(0, finger);
    session.frame("drop");
    return true;
}

struct Stage {
    SDL_Window* window = nullptr;
    std::shared_ptr<pf::SdlRenderer> renderer;
    std::string dataDir;
};

Stage start() {
    pf::Log::setEcho(false);
    pf::Log::setSink([](std::string_view line) {
        std::string& lines = frameLog();
        if (lines.size() < 160) lines += std::string(line.substr(0, 32)) + "; ";
    });
    Stage stage;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) fail(std::string("no video: ") + SDL_GetError());
    // The window the desktop game opens: half the design size, scaled.
    stage.window =
        SDL_CreateWindow("bench_frame_pacing", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         int(DESIGN_SIZE.width / 2), int(DESIGN_SIZE.height / 2), SDL_WINDOW_OPENGL);
    if (!stage.window) fail(std::string("no window: ") + SDL_GetError());
    std::string error;
    stage.renderer = pf::SdlRenderer::createForWindow(stage.window, error);
    if (!stage.renderer) fail("no renderer: " + error);
    std::string dir = (std::filesystem::temp_directory_path() / "blockgame-pacing-XXXXXX").string();
    if (!mkdtemp(dir.data())) fail("no scratch directory");
    stage.dataDir = dir;
    pf::Director& director = pf::Director::instance();
    director.reset();
    director.setRenderer(stage.renderer);
    useDesignView(director);
    director.setFrameSize(stage.renderer->outputSize());
    pf::Random::seed(7);
    pf::KeyValueStore::resetInstance();
    pf::Files::instance().setWritableDir(stage.dataDir);
    pf::Files::instance().setResourceRoot(
        std::filesystem::path(BLOCKGAME_BUILD_RES_DIR).parent_path().string());
    pf::KeyValueStore::instance().setBool("isFinishGuide", true); // a returning player: no tutorial
    auto app = desktop::makeApplication("classic");
    pf::Application* current = app.get();
    pf::Application::install(std::move(app));
    if (!current->applicationDidFinishLaunching()) fail("the classic screen did not start");
    // By the time the game is played its network client has started (behind the loading screen).
    pf::HttpClient::instance().start();
    return stage;
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t at = std::min(v.size() - 1, std::size_t(p * double(v.size() - 1) + 0.5));
    return v[at];
}

} // namespace

int main() {
    const bench::VirtualDisplay display;
    if (display.name().empty()) fail("no Xvfb: frame pacing is measured in a window");
    setenv("DISPLAY", display.name().c_str(), 1);
    const char* seconds = std::getenv("BENCH_PACING_SECONDS");
    const int frames = (seconds ? std::max(1, std::atoi(seconds)) : bench::fullOrQuick(120, 3)) * 60;
    Stage stage = start();
    Session session(*stage.renderer, frames);
    int moves = 0, games = 1, waits = 0;
    while (!session.done()) {
        PlayScene* screen = playScreen();
        if (!screen) { // shown at the start of the next frame
            if (session.times().size() > 60) fail("the classic screen is not running");
            session.frame();
            continue;
        }
        const auto move = rules::chooseBotMove(screen->model().bits(), trayShapes(*screen));
        if (!move) {
            if (++waits < GAME_OVER_FRAMES) {
                session.frame(waits == 1 ? "no move: game over" : "");
                continue;
            }
            screen->restart();
            session.frame("new game");
            ++games;
            waits = 0;
            continue;
        }
        waits = 0;
        if (play(session, *screen, *move)) ++moves;
        for (int i = 0; i < SETTLE_FRAMES; ++i)
            session.frame();
    }

    const std::vector<FrameTime>& times = session.times();
    std::vector<double> total, game, drawing;
    for (const FrameTime& t : times) {
        total.push_back(t.total());
        game.push_back(t.update + t.drawList);
        drawing.push_back(t.renderer);
    }
    std::printf("renderer %s, %zu frames, %d moves, %d games\n", stage.renderer->driverName().c_str(),
                times.size(), moves, games);
    std::printf("FIGURE frame time, two-minute bot game in the window: median %.2f ms, 99th percentile %.2f "
                "ms, longest %.2f ms (budget %.1f ms)\n",
                percentile(total, 0.5), percentile(total, 0.99), percentile(total, 1.0), BUDGET_MS);
    std::printf("FIGURE the game's own part (update + draw list): median %.3f ms, 99th percentile %.3f ms, "
                "longest %.3f ms; the renderer's part (drawing + present): median %.2f ms, longest %.2f ms\n",
                percentile(game, 0.5), percentile(game, 0.99), percentile(game, 1.0),
                percentile(drawing, 0.5), percentile(drawing, 1.0));
    int over = 0, overByGame = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        const FrameTime& t = times[i];
        if (t.total() <= BUDGET_MS) continue;
        ++over;
        const bool byGame = t.update + t.drawList > BUDGET_MS / 2;
        overByGame += byGame;
        std::printf("  long frame %zu: %.2f ms = update %.2f + draw list %.2f + renderer %.2f%s%s\n", i,
                    t.total(), t.update, t.drawList, t.renderer, t.what.empty() ? "" : ", on a ",
                    t.what.c_str());
    }
    std::printf("FIGURE frames over %.1f ms: %d of %zu, %d of them the game's own (goal: none)\n", BUDGET_MS,
                over, times.size(), overByGame);
    // As the desktop program ends, and before the display goes.
    pf::Context::instance().reset();
    pf::Director::instance().setRenderer(nullptr);
    stage.renderer.reset();
    SDL_DestroyWindow(stage.window);
    SDL_Quit();
    std::error_code ec;
    std::filesystem::remove_all(stage.dataDir, ec);
    return 0;
}
