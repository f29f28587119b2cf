#include "desktop/recorder.hpp"

#include "desktop/desktop_host.hpp"
#include "desktop/script_runner.hpp" // FRAME_SECONDS
#include "platform/base/number_text.hpp"
#include "platform/scene/director.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace desktop {
namespace {

constexpr std::uint64_t FRAMES_PER_SECOND = 60;
constexpr std::uint64_t MAX_WAIT_FRAMES = 3600 * FRAMES_PER_SECOND; // the longest `wait` a script takes
constexpr std::int64_t NANOS = 1'000'000'000;
constexpr std::int64_t MILLIS = 1'000'000; // in nanoseconds

// What the headless clock adds for `seconds` (pf::Clock keeps whole nanoseconds).
std::int64_t clockNanos(double seconds) {
    return std::llround(seconds * double(NANOS));
}

// The shortest text that reads back as the float the touch had, the same on every build.
std::string number(float v) {
    return pf::formatFloat(v);
}

// units / 10^places in decimal, all places written ("2.000") or trailing zeros dropped ("2", "1.5");
// units >= 0.
std::string decimal(std::int64_t units, int places, bool trim) {
    std::int64_t scale = 1;
    for (int i = 0; i < places; ++i)
        scale *= 10;
    std::string fraction = std::to_string(units % scale);
    fraction.insert(0, static_cast<std::size_t>(places) - fraction.size(), '0');
    if (trim) fraction.erase(fraction.find_last_not_of('0') + 1);
    return std::to_string(units / scale) + (fraction.empty() ? "" : "." + fraction);
}

} // namespace

std::string Recorder::secondsText(std::uint64_t frames) {
    // Microseconds, to nearest: a frame is 1/60 s, so the exact value is never halfway.
    const auto micros = (frames * 1000000 * 2 + FRAMES_PER_SECOND) / (2 * FRAMES_PER_SECOND);
    return decimal(static_cast<std::int64_t>(micros), 6, true);
}

bool Recorder::open(const std::string& path, std::string& error) {
    out_.open(path, std::ios::out | std::ios::trunc);
    if (!out_) {
        error = "cannot write the recording " + path;
        return false;
    }
    path_ = path;
    return true;
}

void Recorder::begin(std::uint32_t seed, const std::string& scene, pf::Size frame, DesktopHost* host) {
    frame_ = pf::Director::instance().frameCount();
    write("# a play of blockgame, recorded; replay: blockgame --headless --script FILE");
    write("# it replays on the data it was recorded on (a fresh --data-dir for a fresh start)");
    write("seed " + std::to_string(seed));
    write("scene " + scene);
    write("size " + std::to_string(int(frame.width)) + "x" + std::to_string(int(frame.height)));
    pf::Director::instance().touches().setObserver(
        [this](pf::TouchPhase phase, int id, pf::Vec2 world) { touch(phase, id, world); });
    host_ = host;
    if (host_) host_->setPlayerCallbackListener([this](const std::string& line) { command(line); });
    listening_ = true;
}

void Recorder::command(const std::string& line) {
    catchUp();
    write(line);
}

void Recorder::background(double seconds) {
    const std::string text = decimal(std::max<std::int64_t>(0, std::llround(seconds * 1000)), 3, false);
    command("background " + text);
    backgroundNanos_ += clockNanos(pf::parseDouble(text).value_or(0)); // as the replay will read it
}

void Recorder::windowBackground(std::int64_t secondsSeen, double realSeconds) {
    // The game reads the clock in whole seconds (10 s away: nothing; 11 s: an ad break). The
    // replay's clock starts on a whole second and moves by its frames and trips, so its fraction
    // here is known: pick the time away nearest the real one that crosses as many whole seconds.
    const std::int64_t replayNow =
        std::int64_t(pf::Director::instance().frameCount()) * clockNanos(FRAME_SECONDS) + backgroundNanos_;
    const std::int64_t fraction = replayNow % NANOS;
    const std::int64_t seen = std::max<std::int64_t>(secondsSeen, 0);
    const std::int64_t lo = std::max<std::int64_t>(0, seen * NANOS - fraction + MILLIS);
    const std::int64_t hi = std::max(lo, (seen + 1) * NANOS - fraction - MILLIS);
    background(double(std::clamp(clockNanos(realSeconds), lo, hi)) / double(NANOS));
}

void Recorder::note(const std::string& text) {
    write("# " + text);
}

void Recorder::touch(pf::TouchPhase phase, int id, pf::Vec2 world) {
    const std::string at = number(world.x) + " " + number(world.y);
    if (phase == pf::TouchPhase::Began) {
        if (finger_ || (host_ && !host_->adShowing().empty())) {
            // A second finger, or a touch the ad overlay takes whole.
            skipped_.insert(id);
            if (finger_ && !notedSecondFinger_) {
                note("a second finger touched here; only one finger is recorded");
                notedSecondFinger_ = true;
            }
            return;
        }
        finger_ = id;
        command("down " + at);
        return;
    }
    const bool ends = phase == pf::TouchPhase::Ended || phase == pf::TouchPhase::Cancelled;
    if (finger_ != id) {
        if (ends) skipped_.erase(id);
        return;
    }
    switch (phase) {
    case pf::TouchPhase::Moved:
        command("move " + at);
        break;
    case pf::TouchPhase::Ended:
        command("up " + at);
        break;
    case pf::TouchPhase::Cancelled:
        command("cancel");
        break;
    case pf::TouchPhase::Began:
        break;
    }
    if (ends) finger_.reset();
}

void Recorder::catchUp() {
    const std::uint64_t now = pf::Director::instance().frameCount();
    std::uint64_t frames = now > frame_ ? now - frame_ : 0;
    frame_ = now;
    while (frames > 0) {
        const std::uint64_t step = std::min(frames, MAX_WAIT_FRAMES);
        write("wait " + secondsText(step));
        frames -= step;
    }
}

void Recorder::write(const std::string& line) {
    // Flushed at once: a play that ends by a crash or a kill keeps what came before.
    if (out_.is_open()) out_ << line << '\n' << std::flush;
}

bool Recorder::finish(std::string& error) {
    if (listening_) {
        catchUp(); // the frames after the last input belong to the run as well
        pf::Director::instance().touches().setObserver({});
        if (host_) host_->setPlayerCallbackListener({});
        listening_ = false;
    }
    if (!out_.is_open()) return true;
    out_.flush();
    const bool ok = bool(out_);
    out_.close();
    if (!ok) error = "cannot write the recording " + path_;
    return ok;
}

} // namespace desktop
