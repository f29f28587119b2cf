#include "desktop/driver.hpp"

#include "board/design_size.hpp"
#include "board/mode_profile.hpp"
#include "board/saved_game.hpp"
#include "desktop/app_factory.hpp"
#include "desktop/bot.hpp"
#include "desktop/desktop_host.hpp"
#include "desktop/log_file.hpp"
#include "desktop/options.hpp"
#include "desktop/recorder.hpp"
#include "desktop/script.hpp"
#include "desktop/script_runner.hpp"
#include "platform/backend/sdl/sdl_audio.hpp"
#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/backend/sdl/sdl_system.hpp"
#include "platform/backend/sdl/sdl_window.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/clock.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/base/open_url.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/director.hpp"
#include "shell/launch.hpp"

#include <SDL.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <random>
#include <sys/file.h>
#include <unistd.h>

namespace desktop {
namespace {

constexpr const char* WINDOW_TITLE = "blockgame";

std::string exeDirectory() {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.parent_path().string();
}

bool hasDisplay() {
    for (const char* var : {"DISPLAY", "WAYLAND_DISPLAY"})
        if (const char* v = std::getenv(var); v && *v) return true;
    return false;
}

std::int64_t systemNow() {
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void goToBackground(double seconds, const std::function<void(double)>& wait) {
    pf::Director::instance().touches().cancelAll();
    if (pf::Application* app = pf::Application::current()) app->applicationDidEnterBackground();
    wait(seconds);
    if (pf::Application* app = pf::Application::current()) app->applicationWillEnterForeground();
}

// ---- signals ---------------------------------------------------------------------------------

// SIGTERM, SIGINT or SIGHUP (the terminal closed, the session ended) asks the run to end; the loop
// notices between frames and shuts down in order, saving the game. The first one is handled; a
// second one ends the program at once (the handler resets itself).
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int sig) {
    stopSignal = sig;
}

void installSignalHandlers() {
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESETHAND;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        sigaction(sig, &stop, nullptr);
    // A reader gone away (a closed terminal or pipe, a marks reader) is a failed write, not an end.
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file-size limit writes fail with EFBIG, which the store handles like a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    // SDL's own handlers would turn the signals into quit events that a headless run never reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
}

const char* signalName(int sig) {
    return sig == SIGINT ? "SIGINT" : sig == SIGHUP ? "SIGHUP" : "SIGTERM";
}

bool stopRequested() {
    return stopSignal != 0;
}

// ---- start-up marks -------------------------------------------------------------------------

// For start-up benchmarks: one line to a file descriptor as each new screen is first drawn, so a
// process outside can time the launch from its own clock ("drawn LoadingScene 1").
class FrameMarks {
public:
    explicit FrameMarks(std::optional<int> fd) : fd_(fd.value_or(-1)) {}
    // The running screen has not been drawn yet.
    bool due() const {
        pf::Scene* running = pf::Director::instance().runningScene();
        return fd_ >= 0 && running && running->sharedFromThis() != last_.lock();
    }
    void drawn() {
        pf::Director& director = pf::Director::instance();
        pf::Scene* running = director.runningScene();
        last_ = running->sharedFromThis();
        const std::string line =
            "drawn " + running->className() + " " + std::to_string(director.frameCount()) + "\n";
        if (::write(fd_, line.data(), line.size()) < 0) fd_ = -1;
    }

private:
    int fd_;
    std::weak_ptr<pf::Node> last_; // weak: a screen freed and another built at its address still counts
};

// ---- sessions --------------------------------------------------------------------------------

// No display: fixed frames, the manual clock moves with game time, pictures only when asked.
class HeadlessSession final : public Session {
public:
    HeadlessSession(pf::SdlRenderer& renderer, FrameMarks& marks) : renderer_(renderer), marks_(marks) {}
    void frame() override {
        pf::Clock::advance(FRAME_SECONDS);
        pf::Director::instance().step(FRAME_SECONDS);
        if (marks_.due()) { // drawn as a window would draw it
            pf::Director::instance().draw(renderer_);
            renderer_.present();
            marks_.drawn();
        }
    }
    void background(double seconds) override {
        goToBackground(seconds, [](double s) { pf::Clock::advance(s); });
    }
    bool screenshot(const std::string& path, std::string& error) override {
        pf::Director::instance().draw(renderer_);
        return renderer_.saveScreenshot(path, error);
    }
    bool closed() const override { return stopRequested(); }

private:
    pf::SdlRenderer& renderer_;
    FrameMarks& marks_;
};

// The window: each frame handles the window's events, steps, draws and shows, paced to real time.
class WindowSession final : public Session {
public:
    WindowSession(pf::SdlWindow& window, pf::SdlInput& input, Recorder* recorder, FrameMarks& marks)
        : window_(window), input_(input), recorder_(recorder), marks_(marks),
          vsync_(presentsWithVsync(window)) {}

    void frame() override {
        pump();
        if (closed_) return;
        pf::Director::instance().step(FRAME_SECONDS);
        show();
        pace(FRAME_SECONDS);
    }
    void background(double seconds) override {
        goToBackground(seconds, [this](double s) {
            const Uint64 end = SDL_GetTicks64() + Uint64(s * 1000);
            while (!closed() && SDL_GetTicks64() < end) {
                pump();
                SDL_Delay(10);
            }
        });
    }
    bool screenshot(const std::string& path, std::string& error) override {
        pf::Director::instance().draw(*window_.renderer());
        const bool ok = window_.renderer()->saveScreenshot(path, error);
        window_.renderer()->present();
        return ok;
    }
    bool closed() const override { return closed_ || stopRequested(); }

    // Until the window closes (or `maxFrames` frames): real time, fixed steps, one picture a loop.
    void loop(std::optional<long> maxFrames) {
        long frames = 0;
        Uint64 last = SDL_GetPerformanceCounter();
        shell::FramePacer pacer;
        while (!closed() && (!maxFrames || frames < *maxFrames)) {
            pump();
            const Uint64 now = SDL_GetPerformanceCounter();
            pacer.add(double(now - last) / double(SDL_GetPerformanceFrequency()));
            last = now;
            if (input_.inBackground()) {
                pacer.drop();
                SDL_WaitEventTimeout(nullptr, 100); // asleep until something happens
                continue;
            }
            while ((!maxFrames || frames < *maxFrames) && pacer.stepOnce())
                ++frames;
            show();
            if (!vsync()) SDL_Delay(Uint32(pacer.untilNext() * 1000));
        }
    }

private:
    void pump() {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            const bool away = input_.inBackground();
            const pf::Size frame = pf::Director::instance().frameSize();
            if (!input_.handle(event)) closed_ = true;
            if (recorder_) record(away, frame);
        }
    }
    // The window's own background and resizes, for the recording.
    void record(bool wasAway, pf::Size frameBefore) {
        if (!wasAway && input_.inBackground()) {
            awaySince_ = SDL_GetTicks64();
            awayClock_ = pf::Clock::now();
        }
        if (wasAway && !input_.inBackground())
            recorder_->windowBackground(pf::Clock::now() - awayClock_,
                                        double(SDL_GetTicks64() - awaySince_) / 1000);
        const pf::Size frame = pf::Director::instance().frameSize();
        if (frame != frameBefore)
            recorder_->note("the window was resized to " + std::to_string(int(frame.width)) + "x" +
                            std::to_string(int(frame.height)) +
                            " here; a replay keeps the size it starts with");
    }
    void show() {
        pf::Director::instance().draw(*window_.renderer());
        window_.renderer()->present();
        if (marks_.due()) marks_.drawn();
    }
    // The renderer is made once with the window, so whether present() waits is asked once.
    static bool presentsWithVsync(pf::SdlWindow& window) {
        SDL_RendererInfo info{};
        return SDL_GetRendererInfo(window.renderer()->sdl(), &info) == 0 &&
               (info.flags & SDL_RENDERER_PRESENTVSYNC);
    }
    bool vsync() const { return vsync_; }
    void pace(double seconds) {
        const Uint64 now = SDL_GetPerformanceCounter();
        if (last_ != 0 && !vsync()) {
            const double spent = double(now - last_) / double(SDL_GetPerformanceFrequency());
            if (spent < seconds) SDL_Delay(Uint32((seconds - spent) * 1000));
        }
        last_ = SDL_GetPerformanceCounter();
    }

    pf::SdlWindow& window_;
    pf::SdlInput& input_;
    Recorder* recorder_;
    FrameMarks& marks_;
    Uint64 awaySince_ = 0;
    std::int64_t awayClock_ = 0;
    bool closed_ = false;
    Uint64 last_ = 0;
    const bool vsync_;
};

// ---- set-up and shut-down --------------------------------------------------------------------

// Returns the seed of the run.
std::uint32_t installServices(const Settings& settings, const Options& options) {
    pf::Files::instance().setResourceRoot(settings.resourceRoot);
    pf::Files::instance().setWritableDir(settings.dataDir);
    std::error_code ec;
    if (settings.resourceRoot.empty())
        pf::Log::error("no resource folder found; use --res-dir DIR");
    else if (!std::filesystem::is_directory(settings.resourceRoot + "res", ec))
        pf::Log::error("no res/ folder in " + settings.resourceRoot +
                       "; pictures, sounds and fonts are missing");

    const std::uint32_t seed = options.seed ? *options.seed : std::random_device{}();
    pf::Random::seed(seed);
    pf::Log::printf("seed %u", seed); // a run with this seed replays the same draws
    if (options.headless) pf::Clock::setManual(systemNow());

    if (options.headless) {
        // Scripted runs never start a browser; the address is kept for the dump.
        pf::OpenUrl::setHandler([](const std::string& url) { return pf::isWebAddress(url); });
    } else {
        pf::OpenUrl::setHandler(pf::sdlOpenUrl);
    }
    return seed;
}

// One instance writes a data folder: the first takes this lock and keeps it for its life. A second
// one (two windows, a window beside a bot) plays with what the folder holds, but keeps its saved
// games and settings in memory, so the two never write over each other.
bool secondInstance = false;

void claimDataFolder(const std::string& dir) {
    static int fd = -1;
    fd = ::open((dir + "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return; // ours, or no one's
    std::cerr << "blockgame: another blockgame is using the data folder " << dir
              << "; this one plays, but keeps nothing: the other one saves\n";
    pf::Log::error("data folder " + dir + " is in use by another instance; nothing is written to it");
    secondInstance = true;
    savedgame::setWritesToDisk(false);
    pf::KeyValueStore::setSessionOnly(true);
}

void shutDown() {
    if (stopRequested())
        pf::Log::write(std::string("blockgame: stopped by ") + signalName(stopSignal) +
                       "; the game was asked to save");
    shell::closeApplication();
}

bool launch(pf::Size framePixels, const std::string& scene) {
    if (shell::launchApplication(makeApplication(scene.empty() ? DEFAULT_SCENE : scene), framePixels,
                                 WINDOW_TITLE))
        return true;
    std::cerr << "blockgame: the application did not start\n";
    return false;
}

struct Run {
    const Options& options;
    const Script& script;
    DesktopHost& host;
    pf::SdlAudio* audio;
    std::uint32_t seed;
    Recorder* recorder; // null unless --record
};

int finish(Session& session, const Run& run, std::function<void()> loop) {
    session.frame(); // the first frame: the launch's scene takes the stage
    // The recording starts where a script starts, so its replay lines up frame for frame.
    if (run.recorder)
        run.recorder->begin(run.seed, run.options.scene.empty() ? DEFAULT_SCENE : run.options.scene,
                            pf::Director::instance().frameSize(), &run.host);
    auto endRecording = [&run]() {
        std::string error;
        if (!run.recorder || run.recorder->finish(error)) return true;
        std::cerr << "blockgame: " << error << "\n";
        return false;
    };
    if (run.options.bot) {
        BotConfig config;
        config.games = *run.options.bot;
        config.moveMode = run.options.moveMode;
        config.seed = run.seed;
        config.reportVisits = !run.options.journal.empty();
        Bot bot(session, run.host, config, std::cout);
        return bot.run();
    }
    RunResult result;
    if (!run.options.script.empty()) {
        ScriptRunner runner(session, &run.host, run.audio, std::cout);
        runner.setRecorder(run.recorder);
        result = runner.run(run.script, run.options.script);
        if (result.status != 0) {
            endRecording();
            std::cerr << "blockgame: " << result.message << "\n";
            return result.status;
        }
    }
    if (!result.quit) loop();
    if (!endRecording()) return EXIT_FAILED;
    if (!run.options.screenshot.empty() && !session.closed()) {
        std::string error;
        if (!session.screenshot(run.options.screenshot, error)) {
            std::cerr << "blockgame: " << error << "\n";
            return EXIT_FAILED;
        }
    }
    return 0;
}

int runHeadless(const Run& run) {
    std::string error;
    const pf::Size frame = run.options.size.value_or(DESIGN_SIZE);
    auto renderer = pf::SdlRenderer::createOffscreen(frame, error);
    if (!renderer) {
        std::cerr << "blockgame: " << error << "\n";
        return EXIT_FAILED;
    }
    pf::Director::instance().setRenderer(renderer);
    FrameMarks marks(run.options.marks);
    HeadlessSession session(*renderer, marks);
    std::optional<BotJournal> journal;
    if (!run.options.journal.empty()) journal.emplace(run.options.journal, run.options.moveMode);
    if (run.options.skipTutorial)
        for (const ModeProfile* mode : {&ModeProfile::classic(), &ModeProfile::moveMode()})
            keys::set(mode->keys.finishGuide, true);
    // Without a script, one frame shows the launch; --frames runs that many more.
    const long extra = run.options.frames.value_or(0);
    const int status =
        !launch(renderer->outputSize(), run.options.scene) ? EXIT_FAILED : finish(session, run, [&] {
            for (long i = 0; i < extra && !session.closed(); ++i)
                session.frame();
        });
    shutDown();
    return status;
}

int runWindowed(const Run& run) {
    std::string error;
    // The player of a second window sees it where the window says its name.
    const std::string title =
        secondInstance
            ? std::string(WINDOW_TITLE) + " - progress not kept: another blockgame uses this data folder"
            : WINDOW_TITLE;
    auto window = pf::SdlWindow::open(title, DESIGN_SIZE, error);
    if (!window) {
        std::cerr << noDisplayMessage(error) << "\n";
        return EXIT_FAILED;
    }
    if (run.options.size)
        SDL_SetWindowSize(window->sdl(), int(run.options.size->width), int(run.options.size->height));
    pf::Director::instance().setRenderer(window->renderer());
    pf::SdlInput input([&window] { return pf::WindowGeometry{window->pointSize(), window->pixelSize()}; });
    FrameMarks marks(run.options.marks);
    WindowSession session(*window, input, run.recorder, marks);
    const int status = !launch(window->pixelSize(), run.options.scene)
                           ? EXIT_FAILED
                           : finish(session, run, [&] { session.loop(run.options.frames); });
    shutDown();
    window.reset();
    return status;
}

} // namespace

std::string noDisplayMessage(const std::string& detail) {
    return "blockgame: no display to open a window on" +
           (detail.empty() ? std::string() : " (" + detail + ")") +
           "; run it headless: ./play --headless --script FILE";
}

int runProgram(const std::vector<std::string>& args) {
    const ParsedOptions parsed = parseOptions(args);
    if (!parsed.error.empty()) {
        std::cerr << "blockgame: " << parsed.error << " (blockgame --help lists the options)\n";
        return EXIT_BAD_INPUT;
    }
    Options options = parsed.options;
    if (options.help) {
        std::cout << usageText();
        return 0;
    }
    if (const std::string bad = checkNamedValues(options, [](const char* n) { return std::getenv(n); });
        !bad.empty()) {
        std::cerr << "blockgame: " << bad << "\n";
        return EXIT_BAD_INPUT;
    }
    Script script;
    if (!options.script.empty()) {
        auto text = pf::Files::readPath(options.script);
        if (!text) {
            std::cerr << "blockgame: cannot read the script " << options.script << "\n";
            return EXIT_BAD_INPUT;
        }
        script = parseScript(*text);
        if (script.errorLine > 0) {
            std::cerr << "blockgame: " << options.script << " line " << script.errorLine << ": "
                      << script.error << "\n";
            return EXIT_BAD_INPUT;
        }
        // The script's start-up lines set the run up before the launch, over the command line.
        for (std::size_t i = 0; i < script.startup; ++i) {
            const Command& c = script.commands[i];
            if (c.op == Op::Seed) options.seed = std::uint32_t(c.value);
            if (c.op == Op::Scene) options.scene = c.name;
            if (c.op == Op::Size) options.size = pf::Size{float(c.numbers[0]), float(c.numbers[1])};
        }
    }
    Recorder recorder;
    if (!options.record.empty()) {
        std::string error;
        if (!recorder.open(options.record, error)) {
            std::cerr << "blockgame: " << error << "\n";
            return EXIT_FAILED;
        }
    }
    if (!options.headless && !hasDisplay()) {
        std::cerr << noDisplayMessage("") << "\n";
        return EXIT_FAILED;
    }

    installSignalHandlers();
    if (options.headless) SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::cerr << (options.headless ? "blockgame: " + std::string(SDL_GetError())
                                       : noDisplayMessage(SDL_GetError()))
                  << "\n";
        return EXIT_FAILED;
    }
    const Settings settings = resolveSettings(
        options, [](const char* n) { return std::getenv(n); }, exeDirectory());
    if (!options.headless) routeWindowLog(settings.dataDir, options.verbose);
    const std::uint32_t seed = installServices(settings, options);
    claimDataFolder(pf::Files::instance().writableDir());

    // The loading screen needs neither the sound device nor the store: both open once its first
    // frame is out, as in the browser. A run that starts straight on a screen that starts its
    // sounds as it is made opens the device first.
    auto audio = std::make_shared<pf::SdlAudio>();
    if (!options.scene.empty() && options.scene != DEFAULT_SCENE) {
        audio->open();
    } else {
        pf::Director::instance().holdUntilFirstFrame(true);
        pf::Director::instance().afterFirstFrame([device = audio.get()] { device->open(); });
    }
    pf::Audio::install(audio);

    DesktopHost host({!options.headless, pf::Files::instance().writableDir()});
    host.install();

    const Run run{options, script, host, audio.get(), seed, options.record.empty() ? nullptr : &recorder};
    const int status = options.headless ? runHeadless(run) : runWindowed(run);
    audio.reset();
    SDL_Quit();
    // Stopped by a signal: the status a shell shows for one, though the game ended in order.
    return status == 0 && stopRequested() ? 128 + int(stopSignal) : status;
}

} // namespace desktop
