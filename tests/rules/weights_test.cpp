// The weighted deal: which band a score uses, which group a roll lands in, and the frequencies
// the whole draw produces.

#include "pieces/rules/shapes.hpp"
#include "pieces/rules/weights.hpp"
#include "rules/catalogue_table.hpp"

#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace rules;

// Each band but the last ends at a multiple of 1000, which already belongs to the next one: 999 is
// band 0 and 1000 is band 1. Negative scores fall into the first band, and anything from 4000 up
// into the last.
TEST(Weights, ScoreBandBoundaries) {
    struct Case {
        int score, band, total;
    } cases[] = {{-5, 0, 20},   {0, 0, 20},    {999, 0, 20},  {1000, 1, 26}, {1999, 1, 26},    {2000, 2, 31},
                 {2999, 2, 31}, {3000, 3, 34}, {3999, 3, 34}, {4000, 4, 36}, {99999999, 4, 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        EXPECT_EQ(bandForScore(c.score), c.band);
        EXPECT_EQ(bandTotal(bandForScore(c.score)), c.total);
    }
}

// Each band group by group, in table order: two groups swapped keep the total but not the table.
TEST(Weights, BandsAreTheWrittenTablesInOrder) {
    // The counts are asserted before the loops so that a shorter table ends the test instead of
    // being indexed past its end.
    ASSERT_EQ(catalogue_table::kBands.size(), static_cast<size_t>(kBandCount));
    for (int band = 0; band < kBandCount; ++band) {
        SCOPED_TRACE(testing::Message() << "band " << band);
        const auto& written = catalogue_table::kBands[band];
        // Both ends of the written range must map back to this band, which ties the table's order
        // to the score lookup.
        EXPECT_EQ(bandForScore(written.lowScore), band);
        EXPECT_EQ(bandForScore(written.highScore), band);
        const auto groups = kWeightBands[band].groups;
        ASSERT_EQ(groups.size(), written.groups.size());
        for (size_t g = 0; g < groups.size(); ++g) {
            SCOPED_TRACE(testing::Message() << "group " << g);
            EXPECT_EQ(groups[g].weight, written.groups[g].weight);
            // The shapes are compared as lists, so their order inside a group matters too.
            EXPECT_EQ(std::vector<int>(groups[g].shapes.begin(), groups[g].shapes.end()),
                      written.groups[g].shapes);
        }
    }
}

TEST(Weights, RollSelectsTheFirstGroupWhoseRunningSumReachesIt) {
    // A group is recognised by its first shape, which keeps the cases readable without group
    // numbers.
    auto firstShape = [](int band, int r) {
        return kWeightBands[band].groups[groupForRoll(band, r)].shapes[0];
    };
    struct Case {
        // Rolls run from 1 to the band's total, not from 0. In band 0 rolls 1 and 4 give shape 14
        // and roll 5 gives shape 4, so the first running sum is 4 and a roll equal to it still
        // belongs to that group.
        int band, r, shape;
    } cases[] = {
        {0, 1, 14},  {0, 4, 14},  {0, 5, 4},   {0, 7, 4},   {0, 8, 1},   {0, 20, 0},  // band A edges
        {1, 1, 30},  {1, 2, 30},  {1, 3, 14},  {1, 26, 12},                           // band B
        {2, 29, 11}, {2, 30, 11}, {2, 31, 23},                                        // band C
        {3, 33, 23}, {3, 34, 17},                                                     // band D
        {4, 28, 24}, {4, 30, 24}, {4, 31, 0},  {4, 34, 23}, {4, 35, 15}, {4, 36, 15}, // band E
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "band " << c.band << " r " << c.r);
        EXPECT_EQ(firstShape(c.band, c.r), c.shape);
    }
}

// Every shape's share of a band's deals is weight / (group size * total) of the written table, and
// shapes outside the band never come.
TEST(Weights, DrawFrequenciesFollowTheBandWeights) {
    // One score from the middle of each band, in band order.
    const int scores[kBandCount] = {500, 1500, 2500, 3500, 4500};
    constexpr int kDraws = 120000;
    std::mt19937 engine(12345);
    for (int band = 0; band < kBandCount; ++band) {
        // The shares come from the written table, not from the weights under test. A group's share
        // is split evenly among its shapes, and the sum allows for a shape listed in more than one
        // group.
        std::array<double, kShapeCount> expected{};
        const auto& written = catalogue_table::kBands[band];
        for (const auto& g : written.groups)
            for (int s : g.shapes)
                expected[s] += double(g.weight) / g.shapes.size() / written.total;
        std::array<int, kShapeCount> counts{};
        for (int i = 0; i < kDraws; ++i)
            ++counts[drawWeightedShape(engine, scores[band])];
        for (int s = 0; s < kShapeCount; ++s) {
            SCOPED_TRACE(testing::Message() << "band " << band << " shape " << s);
            // The exact comparison with zero works because shapes in no group keep their initial
            // 0. For them a single draw is a failure.
            if (expected[s] == 0) {
                EXPECT_EQ(counts[s], 0);
                continue;
            }
            // This is the standard deviation of a share over kDraws independent draws. For a share
            // of 1/20 it is about 0.00063, so the five sigma allowed come to about 0.0031.
            const double sigma = std::sqrt(expected[s] * (1 - expected[s]) / kDraws);
            EXPECT_NEAR(double(counts[s]) / kDraws, expected[s], 5 * sigma);
        }
        // Shares worked out by hand guard the calculation of expected itself, which the counts
        // above rely on.
        struct Known {
            int band, shape;
            double p;
        } known[] = {{0, 24, 1.0 / 20}, {4, 24, 3.0 / 36}, {2, 29, 1.0 / 31}, {2, 30, 1.0 / 31}};
        for (const auto& k : known) {
            if (k.band != band) continue;
            EXPECT_DOUBLE_EQ(expected[k.shape], k.p) << "shape " << k.shape;
        }
    }
}

// With 31 shapes, 5000 draws give each about 161, so a uniform draw has practically no chance of
// missing one. The test asks only that every shape appears, not that the counts are even.
TEST(Weights, UniformDrawReachesShapesNoBandDeals) {
    std::mt19937 engine(7);
    std::array<int, kShapeCount> counts{};
    for (int i = 0; i < 5000; ++i)
        ++counts[drawAnyShape(engine)];
    for (int s = 0; s < kShapeCount; ++s)
        EXPECT_GT(counts[s], 0) << "shape " << s;
}
