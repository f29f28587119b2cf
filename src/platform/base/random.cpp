#include "platform/base/random.hpp"

#include <cmath>
#include <utility>

namespace pf {

std::mt19937& Random::engine() {
    static std::mt19937 e{std::random_device{}()};
    return e;
}

void Random::seed(std::uint32_t seed) {
    engine().seed(seed);
}

int Random::intIn(int low, int high) {
    // A reversed range is a caller's slip; the distribution's behaviour would be undefined.
    if (high < low) std::swap(low, high);
    return std::uniform_int_distribution<int>(low, high)(engine());
}

double Random::unit() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine());
}

float Random::realIn(float low, float high) {
    float r = std::uniform_real_distribution<float>(low, high)(engine());
    // low + (high - low) * u can round up to high in float; keep the range half-open.
    if (r >= high && low < high) r = std::nextafter(high, low);
    return r;
}

} // namespace pf
