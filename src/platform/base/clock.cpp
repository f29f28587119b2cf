#include "platform/base/clock.hpp"

#include <chrono>
#include <cmath>

namespace pf {
namespace {

struct ClockState {
    bool manual = false;
    double seconds = 0; // manual time, with the fractions game frames add
};

ClockState& state() {
    static ClockState s;
    return s;
}

} // namespace

std::int64_t Clock::now() {
    if (state().manual) return static_cast<std::int64_t>(std::floor(state().seconds));
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void Clock::setManual(std::int64_t seconds) {
    state().manual = true;
    state().seconds = static_cast<double>(seconds);
}

void Clock::advance(double seconds) {
    if (state().manual) state().seconds += seconds;
}

void Clock::useSystem() {
    state().manual = false;
}
bool Clock::isManual() {
    return state().manual;
}

} // namespace pf
