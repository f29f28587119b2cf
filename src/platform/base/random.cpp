#include "platform/base/random.hpp"

namespace pf {

std::mt19937& Random::engine() {
    static std::mt19937 e{std::random_device{}()};
    return e;
}

void Random::seed(std::uint32_t seed) {
    engine().seed(seed);
}

int Random::intIn(int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(engine());
}

double Random::unit() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(engine());
}

float Random::realIn(float low, float high) {
    return std::uniform_real_distribution<float>(low, high)(engine());
}

} // namespace pf
