// Our own draws over the shared engine: the numbers a seed gives are pinned, so they are the same
// on every standard library (this executable also runs built against libc++) and a change of the
// algorithm is seen here before a recorded game stops replaying.

#include "movemode/rules/shift.hpp"
#include "pieces/rules/weights.hpp"
#include "platform/rules/draw.hpp"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <initializer_list>
#include <random>
#include <vector>

using namespace rules;

namespace {

// An engine that plays back given outputs, to reach the refused and the extreme ones.
struct Outputs {
    using result_type = std::uint32_t;
    static constexpr result_type min() { return 0; }
    static constexpr result_type max() { return 0xFFFFFFFFu; }
    std::vector<std::uint32_t> values;
    std::size_t next = 0;
    result_type operator()() { return values.at(next++); }
};

template <class F> std::vector<int> firstDraws(std::uint32_t seed, int count, F draw) {
    std::mt19937 engine(seed);
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back(draw(engine));
    return out;
}

} // namespace

TEST(Draw, ASeedGivesTheseNumbers) {
    // libstdc++'s distribution gives 0 1 5 2 3 6 5 3 here, libc++'s 4 1 6 3 3 4 1 6.
    EXPECT_EQ(firstDraws(7, 8, [](auto& e) { return pf::drawInt(e, 0, 6); }),
              (std::vector<int>{5, 6, 6, 1, 1, 4, 6, 1}));
    EXPECT_EQ(firstDraws(7, 9, [](auto& e) { return drawWeightedShape(e, 0); }),
              (std::vector<int>{9, 14, 19, 2, 2, 24, 2, 14, 4}));
    EXPECT_EQ(firstDraws(7, 9, [](auto& e) { return drawWeightedShape(e, 4500); }),
              (std::vector<int>{24, 9, 12, 17, 19, 17, 4, 14, 5}));
    EXPECT_EQ(firstDraws(7, 8, [](auto& e) { return drawAnyShape(e); }),
              (std::vector<int>{5, 10, 13, 5, 15, 15, 17, 16}));
    EXPECT_EQ(firstDraws(7, 8, [](auto& e) { return drawDirection(e, kDirectionList, false); }),
              (std::vector<int>{8, 5, 2, 7, 4, 4, 8, 8}));

    std::mt19937 engine(7);
    for (double expected :
         {0x1.388f0a7465c98p-4, 0x1.8f5184146a0a7p-1, 0x1.c0ee597d36686p-2, 0x1.726a071d284d9p-1})
        EXPECT_EQ(pf::drawUnit(engine), expected);
    engine.seed(7);
    for (double expected : {-2.0039961190692783, 2.5694721495607449, 0.34966000436580774, 2.2025236559011181})
        EXPECT_EQ(pf::drawReal(engine, -2.5, 4.0), expected);
}

// Outputs below 2^32 mod n are drawn again; the rest map by their remainder. Every draw takes at
// least one output, even over a single value, so the engine moves alike whatever a range holds.
TEST(Draw, IntegersRefuseTheUnevenTailAndStayInRange) {
    struct Case {
        int low, high;
        std::vector<std::uint32_t> outputs;
        int expected;
        std::size_t used;
    } cases[] = {
        {0, 2, {0, 5}, 2, 2},                                   // 2^32 mod 3 = 1: output 0 is refused
        {0, 2, {1}, 1, 1},                                      // the first one kept
        {10, 10, {123}, 10, 1},                                 // one value, one draw
        {3, -2, {7}, -1, 1},                                    // a reversed range draws over -2..3
        {-2147483647 - 1, 2147483647, {0}, -2147483647 - 1, 1}, // the full range takes the output
        {-2147483647 - 1, 2147483647, {0xFFFFFFFFu}, 2147483647, 1},
        {0, 1 << 30, {0, (1u << 30) - 4, (1u << 30) - 3}, (1 << 30) - 3, 3}, // 2^32 mod (2^30 + 1) = 2^30 - 3
        {-5, 5, {3, 0xFFFFFFFFu}, -2, 2}, // 2^32 mod 11 = 4; (2^32 - 1) mod 11 = 3
    };
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        Outputs e{c.outputs};
        EXPECT_EQ(pf::drawInt(e, c.low, c.high), c.expected);
        EXPECT_EQ(e.next, c.used);
    }
}

TEST(Draw, RealsAreHalfOpenAndTakeTwoOutputs) {
    Outputs zeros{{0, 0}}, ones{{0xFFFFFFFFu, 0xFFFFFFFFu}};
    EXPECT_EQ(pf::drawUnit(zeros), 0.0);
    EXPECT_EQ(pf::drawUnit(ones), 1.0 - 0x1p-53);
    EXPECT_EQ(ones.next, 2u);
    // The highest unit maps just below high, never to it, also where the product rounds up.
    Outputs top{{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    EXPECT_LT(pf::drawReal(top, 0.0, 1e300), 1e300);
    EXPECT_EQ(pf::drawReal(top, 1.0, 1.0 + 0x1p-52), 1.0);
    Outputs empty{{0xFFFFFFFFu, 0xFFFFFFFFu}};
    EXPECT_EQ(pf::drawReal(empty, 2.0, 2.0), 2.0);
    EXPECT_EQ(empty.next, 2u);
    Outputs half{{0x80000000u, 0}};
    EXPECT_EQ(pf::drawUnit(half), 0.5);
    Outputs coin{{0x80000000u, 0, 0x7FFFFFFFu, 0xFFFFFFFFu}};
    EXPECT_FALSE(pf::drawChance(coin, 0.5));
    EXPECT_TRUE(pf::drawChance(coin, 0.5));
}

// Draw index i of the eight candidates is the i-th of the list the screen builds: 1, 2, ..., 8
// (up, left, down, right, up-left, up-right, down-left, down-right).
TEST(Draw, DirectionIndexPicksFromTheFixedList) {
    const int expected[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (std::uint32_t i = 0; i < 8; ++i) {
        // 8 divides 2^32, so no output is refused and output i (or i + 8k) is index i.
        Outputs e{{i, i + 8 * 1000, 0xFFFFFFF8u + i}};
        EXPECT_EQ(drawDirection(e, kDirectionList, false), expected[i]) << "index " << i;
        EXPECT_EQ(drawDirection(e, kDirectionList, false), expected[i]) << "index " << i;
        EXPECT_EQ(drawDirection(e, kDirectionList, true), DirectionRight) << "index " << i;
        EXPECT_EQ(e.next, 3u);
    }
}
