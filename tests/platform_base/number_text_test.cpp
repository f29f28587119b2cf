// Numbers as text, the same on every build: shortest digits that read back, and exact reading.

#include "platform/base/number_text.hpp"
#include "platform/rules/draw.hpp"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>

namespace {

using pf::formatDouble;
using pf::formatFloat;
using pf::parseDouble;
using pf::parseFloat;

constexpr double kInf = std::numeric_limits<double>::infinity();

std::uint64_t bitsOf(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

TEST(NumberText, DoublesPrintTheirShortestDigitsInTheShorterForm) {
    struct Case {
        double v;
        const char* text;
    } cases[] = {
        {0.0, "0"},
        {-0.0, "-0"},
        {1.0, "1"},
        {-3.25, "-3.25"},
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {492.5, "492.5"},
        {1.0 / 3, "0.3333333333333333"},
        {123456.0, "123456"},
        {123456789012345683968.0,
         "123456789012345683968"}, // its exact value, no longer than 1.2345678901234568e+20
        {100000.0, "1e+05"},       // "1e+05" is one character shorter than "100000"
        {0.001, "0.001"},          // a tie of lengths goes to the fixed form
        {0.0001, "1e-04"},
        {1.5e20, "1.5e+20"},
        {12345600000.0, "12345600000"},
        {9007199254740993.0, "9007199254740992"},
        {1e23, "1e+23"},
        {5e-324, "5e-324"},                                   // the smallest subnormal
        {2.2250738585072014e-308, "2.2250738585072014e-308"}, // the smallest normal
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {kInf, "inf"},
        {-kInf, "-inf"},
        {std::nan(""), "nan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDouble(c.v), c.text) << c.text;
}

TEST(NumberText, FloatsPrintTheDigitsOfTheFloat) {
    struct Case {
        float v;
        const char* text;
    } cases[] = {
        {0.1f, "0.1"}, // not 0.100000001, its value as a double
        {-0.0f, "-0"},
        {16777216.0f, "16777216"},
        {1.17549435e-38f, "1.1754944e-38"},
        {1e-45f, "1e-45"}, // the smallest subnormal
        {3.40282347e38f, "3.4028235e+38"},
        {1234.5677f, "1234.5677"},
        {2420222.25f, "2420222.2"}, // .2 and .3 both read back and are as near: the even digit
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(c.v), c.text) << c.text;
}

TEST(NumberText, ReadingRoundsCorrectlyAndRefusesWhatIsNoNumber) {
    struct Case {
        const char* text;
        double v;
    } cases[] = {
        {"0", 0.0},
        {"-0", -0.0},
        {"-0.0e5", -0.0},
        {"007", 7.0},
        {"5.", 5.0},
        {".5", 0.5},
        {"-2.5E-3", -0.0025},
        {"1e-400", 0.0}, // too small: a zero
        {"-1e-400", -0.0},
        {"2.4703282292062327e-324", 0.0},         // below half the smallest subnormal
        {"2.4703282292062328e-324", 5e-324},      // above it
        {"9007199254740993", 9007199254740992.0}, // halfway: to the even neighbour
        {"9007199254740993.00000000000000000000000000001", 9007199254740994.0},
        {"1.7976931348623158e308", 1.7976931348623157e308},
        {"0.30000000000000004", 0.1 + 0.2},
        {"1e0000000000000000000000000000000000000001", 10.0},
    };
    for (const auto& c : cases) {
        const auto got = parseDouble(c.text);
        ASSERT_TRUE(got) << c.text;
        EXPECT_EQ(bitsOf(*got), bitsOf(c.v)) << c.text << " read as " << *got;
    }
    // 800 digits whose last one decides which side of the halfway point it is.
    const std::string halfway = "9007199254740993." + std::string(780, '0');
    EXPECT_EQ(*parseDouble(halfway + "0"), 9007199254740992.0);
    EXPECT_EQ(*parseDouble(halfway + "1"), 9007199254740994.0);

    for (const char* bad : {"",
                            "-",
                            ".",
                            "-.",
                            "+1",
                            " 1",
                            "1 ",
                            "1e",
                            "1e+",
                            "e5",
                            "0x10",
                            "inf",
                            "-inf",
                            "nan",
                            "1,5",
                            "1..2",
                            "--1",
                            "1e5.5",
                            "1.7976931348623159e308",
                            "1e309",
                            "-1e400",
                            "1f"})
        EXPECT_FALSE(parseDouble(bad)) << '"' << bad << '"';

    EXPECT_EQ(*parseFloat("16777217"), 16777216.0f); // halfway between floats, not via a double
    EXPECT_EQ(*parseFloat("3.4028235e38"), 3.40282347e38f);
    EXPECT_FALSE(parseFloat("3.4028236e38"));
    EXPECT_EQ(*parseFloat("7.1e-46"), 1e-45f); // above half the smallest subnormal
    EXPECT_EQ(*parseFloat("7e-46"), 0.0f);
    // 1.00000005960464477539062500001 is just above the midpoint of 1 and the next float; as a
    // double it is that midpoint, which would go to even (1).
    EXPECT_EQ(*parseFloat("1.00000005960464477539062500001"), std::nextafter(1.0f, 2.0f));
}

// Any double and any float comes back from its text as itself, bit for bit.
TEST(NumberText, EveryValueReadsBackFromItsText) {
    std::mt19937 engine(2027);
    for (int i = 0; i < 5000; ++i) {
        const std::uint64_t bits = (std::uint64_t(pf::draw32(engine)) << 32) | pf::draw32(engine);
        const double v = std::bit_cast<double>(bits);
        if (!std::isfinite(v)) continue;
        const std::string text = formatDouble(v);
        const auto back = parseDouble(text);
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(bitsOf(*back), bits) << text;
        const float f = std::bit_cast<float>(pf::draw32(engine));
        if (!std::isfinite(f)) continue;
        const auto backFloat = parseFloat(formatFloat(f));
        ASSERT_TRUE(backFloat) << formatFloat(f);
        ASSERT_EQ(std::bit_cast<std::uint32_t>(*backFloat), std::bit_cast<std::uint32_t>(f))
            << formatFloat(f);
    }
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// Where the standard library has the floating-point conversions, ours give the same text and read
// the same values (the dumps written before stay as they were).
TEST(NumberText, AgreesWithTheStandardLibraryWhereItHasThem) {
    std::mt19937 engine(7);
    for (int i = 0; i < 5000; ++i) {
        // Values of every size, and values the game writes (positions, times).
        const double v =
            i % 2 ? std::bit_cast<double>((std::uint64_t(pf::draw32(engine)) << 32) | pf::draw32(engine))
                  : std::round(pf::drawReal(engine, -3000, 3000) * 1000) / 1000;
        if (!std::isfinite(v)) continue;
        char buf[64];
        const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
        ASSERT_EQ(formatDouble(v), std::string(buf, end));
        const auto f = static_cast<float>(v);
        const auto fend = std::to_chars(buf, buf + sizeof buf, f).ptr;
        ASSERT_EQ(formatFloat(f), std::string(buf, fend));

        const std::string text = std::to_string(pf::drawInt(engine, 0, 99999)) + "." +
                                 std::to_string(pf::drawInt(engine, 0, 999999999)) + "e" +
                                 std::to_string(pf::drawInt(engine, -330, 310));
        double expected = 0;
        const auto res = std::from_chars(text.data(), text.data() + text.size(), expected);
        const auto got = parseDouble(text);
        if (res.ec == std::errc::result_out_of_range) continue; // libraries differ on what underflow returns
        ASSERT_TRUE(got) << text;
        ASSERT_EQ(bitsOf(*got), bitsOf(expected)) << text;
    }
}
#endif

} // namespace
