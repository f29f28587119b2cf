#include "platform/base/random.hpp"

#include "platform/rules/draw.hpp"

#include <cmath>

namespace pf {

std::mt19937& Random::engine() {
    static std::mt19937 e{std::random_device{}()};
    return e;
}

void Random::seed(std::uint32_t seed) {
    engine().seed(seed);
}

int Random::intIn(int low, int high) {
    return drawInt(engine(), low, high);
}

double Random::unit() {
    return drawUnit(engine());
}

float Random::realIn(float low, float high) {
    auto r = static_cast<float>(drawReal(engine(), low, high));
    // A double just below high can still round up to high as a float; keep the range half-open.
    if (r >= high && low < high) r = std::nextafter(high, low);
    return r;
}

} // namespace pf
