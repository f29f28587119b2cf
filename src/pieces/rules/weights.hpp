#pragma once
// How often each shape is dealt: five weight tables chosen by the score, and the weighted draw.
// The draw takes the engine as an argument so the rules stay free of the platform; the game passes
// its one shared engine, so a seed still reproduces every deal.

#include <array>
#include <random>
#include <span>

namespace rules {

struct WeightGroupDef {
    int weight;
    std::span<const int> shapes;
};

struct WeightBand {
    int maxScore; // highest score dealt from this band (the last band has no limit)
    std::span<const WeightGroupDef> groups;
};

inline constexpr int kBandCount = 5;

namespace detail {
inline constexpr int g14_19[] = {14, 19}, g4[] = {4}, g1_2[] = {1, 2}, g25[] = {25}, g6_7[] = {6, 7},
                     g9[] = {9}, g24[] = {24}, g0[] = {0}, g30[] = {30}, g3_4[] = {3, 4}, g12[] = {12},
                     g29_30[] = {29, 30}, g11_12[] = {11, 12}, g23[] = {23}, g25_27[] = {25, 27},
                     g5_8[] = {5, 6, 7, 8}, g17[] = {17}, g15_17[] = {15, 17};

inline constexpr WeightGroupDef kBandA[] = {{4, g14_19}, {3, g4}, {4, g1_2}, {1, g25},
                                            {2, g6_7},   {4, g9}, {1, g24},  {1, g0}};
inline constexpr WeightGroupDef kBandB[] = {{2, g30},  {4, g14_19}, {5, g3_4}, {4, g1_2}, {1, g25},
                                            {3, g6_7}, {4, g9},     {1, g24},  {1, g0},   {1, g12}};
inline constexpr WeightGroupDef kBandC[] = {{2, g29_30}, {5, g14_19}, {5, g3_4}, {4, g1_2},
                                            {1, g25},    {3, g6_7},   {5, g9},   {2, g24},
                                            {1, g0},     {2, g11_12}, {1, g23}};
inline constexpr WeightGroupDef kBandD[] = {{2, g29_30}, {5, g14_19}, {5, g3_4}, {4, g1_2},
                                            {2, g25_27}, {4, g5_8},   {5, g9},   {2, g24},
                                            {1, g0},     {2, g11_12}, {1, g23},  {1, g17}};
inline constexpr WeightGroupDef kBandE[] = {{2, g29_30}, {5, g14_19}, {5, g3_4}, {4, g1_2},
                                            {2, g25_27}, {4, g5_8},   {5, g9},   {3, g24},
                                            {1, g0},     {2, g11_12}, {1, g23},  {2, g15_17}};
} // namespace detail

inline constexpr std::array<WeightBand, kBandCount> kWeightBands = {{
    {999, detail::kBandA},
    {1999, detail::kBandB},
    {2999, detail::kBandC},
    {3999, detail::kBandD},
    {0, detail::kBandE}, // everything above band D
}};

// Band index 0..4 for a score: <= 999, <= 1999, <= 2999, <= 3999, above.
constexpr int bandForScore(int score) {
    for (int b = 0; b < kBandCount - 1; ++b)
        if (score <= kWeightBands[b].maxScore) return b;
    return kBandCount - 1;
}

constexpr int bandTotal(int band) {
    int total = 0;
    for (const auto& g : kWeightBands[band].groups)
        total += g.weight;
    return total;
}

// The first group whose running sum reaches r (1 <= r <= bandTotal). An r past the total picks
// the last group rather than running off the table.
constexpr int groupForRoll(int band, int r) {
    const auto groups = kWeightBands[band].groups;
    int sum = 0;
    for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
        sum += groups[i].weight;
        if (sum >= r) return i;
    }
    return static_cast<int>(groups.size()) - 1;
}

// The weighted draw: r uniform in 1..total, the group it lands in, then a uniform shape of that
// group. Two integer draws (platform/rules/draw.hpp), in that order.
int drawWeightedShape(std::mt19937& engine, int score);

// Any of the 31 shapes, uniformly, including those no band deals.
int drawAnyShape(std::mt19937& engine);

} // namespace rules
