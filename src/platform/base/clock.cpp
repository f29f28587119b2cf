#include "platform/base/clock.hpp"

#include "platform/base/context.hpp"

#include <chrono>
#include <cmath>

namespace pf {
namespace {

constexpr std::int64_t NANOS_PER_SECOND = 1'000'000'000;

// Manual time in whole nanoseconds: summing 1/60 s frames onto epoch seconds in a double drifts
// below the next whole second (60 frames after 1000 s read 1000.99999...), so now() would lag.
struct ClockState {
    bool manual = false;
    std::int64_t nanos = 0;
};

ClockState& state() {
    return Context::value<ClockState>(Context::Stage::base); // the system clock after a reset
}

} // namespace

std::int64_t Clock::now() {
    if (state().manual) {
        std::int64_t n = state().nanos;
        return n >= 0 ? n / NANOS_PER_SECOND : -((-n + NANOS_PER_SECOND - 1) / NANOS_PER_SECOND);
    }
    using namespace std::chrono;
    return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

void Clock::setManual(std::int64_t seconds) {
    state().manual = true;
    state().nanos = seconds * NANOS_PER_SECOND;
}

void Clock::advance(double seconds) {
    if (state().manual) state().nanos += std::llround(seconds * static_cast<double>(NANOS_PER_SECOND));
}

void Clock::useSystem() {
    state().manual = false;
}
bool Clock::isManual() {
    return state().manual;
}

} // namespace pf
