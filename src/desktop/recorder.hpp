#pragma once
// The play recorder (`blockgame --record FILE`): writes what is played, in the window or in a
// scripted run, as a script of the scripted-run language that replays it exactly:
//
//   start-up lines: seed, scene, size (the frame in pixels)
//   then, in order: down / move / up / cancel of the touches, `wait` for the frames between them
//   (whole 1/60 s frames, so the replay steps the same frames), background, and the host lines
//   of a script (host, callback, hostcall, key, seed).
//
// Touches the desktop host's ad overlay took are not written: what they did is, as the callback
// they made (closing an ad early: "callback rewardedClosed 0"), so a replay does not depend on
// where the overlay draws its close button. One finger is recorded, as finger 0: a second finger
// down at the same time is left out (the file says so once).

#include "platform/base/geometry.hpp"
#include "platform/scene/touch.hpp"

#include <cstdint>
#include <fstream>
#include <optional>
#include <set>
#include <string>

namespace desktop {

class DesktopHost;

class Recorder {
public:
    // Creates FILE; false with `error` when it cannot be written.
    bool open(const std::string& path, std::string& error);
    // From now on, frames count from the director's current frame; writes the start-up lines and
    // starts listening to the touches and to the host's overlays.
    void begin(std::uint32_t seed, const std::string& scene, pf::Size frame, DesktopHost* host);
    // A line of input that happened now (a script's `host`, `callback`, `background`...).
    void command(const std::string& line);
    // A trip to the background of `seconds`, as a script's `background` line takes it.
    void background(double seconds);
    // A trip the window made: `realSeconds` away, which the game's clock saw as `secondsSeen`
    // whole seconds. The line written gives the replay's clock the same whole seconds.
    void windowBackground(std::int64_t secondsSeen, double realSeconds);
    // A comment line, at this point of the run.
    void note(const std::string& text);
    // Stops listening and closes the file; false with `error` when writing failed.
    bool finish(std::string& error);

    // Seconds of `frames` whole frames, as `wait` reads them back to the same count.
    static std::string secondsText(std::uint64_t frames);

private:
    void touch(pf::TouchPhase phase, int id, pf::Vec2 world);
    void catchUp();
    void write(const std::string& line);

    std::ofstream out_;
    std::string path_;
    std::uint64_t frame_ = 0;          // the director's frame the last line was written at
    std::int64_t backgroundNanos_ = 0; // the replay's clock moves by these and by its frames
    DesktopHost* host_ = nullptr;
    std::optional<int> finger_; // the finger written as finger 0
    std::set<int> skipped_;     // fingers whose events are not written
    bool notedSecondFinger_ = false;
    bool listening_ = false;
};

} // namespace desktop
