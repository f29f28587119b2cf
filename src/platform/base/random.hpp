#pragma once
// The one shared random engine (mt19937). Every draw of the game goes through it, so a seed
// reproduces a game. The draws are our own (platform/rules/draw.hpp), never the standard
// library's distributions, so a seed gives the same game on every build.

#include <cstdint>
#include <random>

namespace pf {

class Random {
public:
    static std::mt19937& engine();
    static void seed(std::uint32_t seed);
    // Uniform integer in [low, high], both ends included.
    static int intIn(int low, int high);
    // Uniform real in [0, 1).
    static double unit();
    // Uniform real in [low, high).
    static float realIn(float low, float high);
};

} // namespace pf
