#pragma once
// Wall-clock seconds since the epoch, from one place. The game reads the time only through here,
// so tests and scripted runs can move it by hand.

#include <cstdint>

namespace pf {

class Clock {
public:
    // Seconds since the epoch: the system clock, unless a manual time is set.
    static std::int64_t now();
    // Pins the clock at `seconds`; from then on it moves only by advance().
    static void setManual(std::int64_t seconds);
    static void advance(double seconds); // manual mode only; fractions accumulate
    static void useSystem();
    static bool isManual();
};

} // namespace pf
