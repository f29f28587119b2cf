#pragma once
// Our own distributions over a 32-bit engine (the game's one mt19937). The standard library's
// distributions are implementation-defined: libstdc++ and libc++ turn the same engine output into
// different numbers, so a seed would deal other pieces in the browser or on a phone. These are
// exact integer and IEEE arithmetic, the same on every build:
//
// - drawInt(e, low, high), both ends included: n = high - low + 1 values. One 32-bit output x is
//   drawn; x below 2^32 mod n is refused and drawn again (at most n - 1 of the 2^32 outputs, so
//   the usual cost is one draw), else the result is low + x mod n. A range of one value still
//   draws once, so the engine moves the same whatever a range holds. The full 32-bit range takes
//   x as it is.
// - drawUnit(e), in [0, 1): two outputs a, b; (a >> 5) * 2^26 + (b >> 6) is a 53-bit integer,
//   divided by 2^53. Every step is exact, so no rounding mode or fused multiply-add can change it.
// - drawReal(e, low, high), in [low, high): fma(high - low, u, low) with u = drawUnit(e), one
//   correctly rounded operation; a result rounded up to high becomes the double below it.
// - drawChance(e, p): drawUnit(e) < p.
//
// Pure standard library, header only: the rules folders draw through it too.

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

namespace pf {

template <class Engine> std::uint32_t draw32(Engine& engine) {
    static_assert(Engine::min() == 0 && Engine::max() == 0xFFFFFFFFu,
                  "a 32-bit engine, such as std::mt19937");
    return static_cast<std::uint32_t>(engine());
}

template <class Engine> int drawInt(Engine& engine, int low, int high) {
    // A reversed range is a caller's slip: draw over the range it names.
    if (high < low) std::swap(low, high);
    const std::uint32_t span = static_cast<std::uint32_t>(high) - static_cast<std::uint32_t>(low); // n - 1
    if (span == 0xFFFFFFFFu) return static_cast<int>(static_cast<std::uint32_t>(low) + draw32(engine));
    const std::uint32_t n = span + 1;
    const std::uint32_t refused = (0u - n) % n; // 2^32 mod n
    std::uint32_t x = draw32(engine);
    while (x < refused)
        x = draw32(engine);
    // Unsigned arithmetic wraps; the sum is in [low, high], so the conversion back is exact.
    return static_cast<int>(static_cast<std::uint32_t>(low) + x % n);
}

template <class Engine> double drawUnit(Engine& engine) {
    const std::uint32_t a = draw32(engine) >> 5; // 27 bits
    const std::uint32_t b = draw32(engine) >> 6; // 26 bits
    return (static_cast<double>(a) * 67108864.0 + static_cast<double>(b)) * (1.0 / 9007199254740992.0);
}

template <class Engine> double drawReal(Engine& engine, double low, double high) {
    const double u = drawUnit(engine);
    if (!(low < high)) return low; // an empty or reversed range: its one end
    const double r = std::fma(high - low, u, low);
    return r < high ? r : std::nextafter(high, low);
}

template <class Engine> bool drawChance(Engine& engine, double p) {
    return drawUnit(engine) < p;
}

} // namespace pf
