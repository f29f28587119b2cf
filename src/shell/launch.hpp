#pragma once
// The launch every entry shares (the desktop program, the browser tab, the phone library): the
// application installed, the view made for the drawable, the design policy for its shape, then
// the application's own launch; at the end, the application told and every service let go. The
// frame pacing the entries' loops share sits here too.

#include "platform/base/geometry.hpp"
#include "platform/scene/application.hpp"

#include <memory>
#include <string>

namespace shell {

// Installs `app` as the application and launches it on a drawable of `framePixels` called
// `viewName`. False when the application could not start (its first screen cannot be built).
bool launchApplication(std::unique_ptr<pf::Application> app, pf::Size framePixels,
                       const std::string& viewName);

// The end of a run, in order: the application's last word (a pending game is saved), the sound
// stopped, then every service of the run started afresh (pf::Context::reset), the installed host
// calls too, so a later launch in the same process starts as a first one would.
void closeApplication();

// Fixed steps of the director's frame interval over the wall time that passed. After a stall the
// game slows down instead of racing: at most MAX_CATCH_UP_S is made up.
class FramePacer {
public:
    static constexpr double MAX_CATCH_UP_S = 0.25;
    static constexpr double MIN_INTERVAL_S = 1.0 / 240;

    void add(double seconds);
    void drop() { pending_ = 0; } // time away (in the background) is not made up
    // Steps the director once when a whole interval is pending; false when none is.
    bool stepOnce();
    // Seconds until the next step is due (0 when one is due now).
    double untilNext() const;

private:
    static double interval();
    double pending_ = 0;
};

} // namespace shell
