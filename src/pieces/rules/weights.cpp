#include "pieces/rules/weights.hpp"

#include "pieces/rules/shapes.hpp"
#include "platform/rules/draw.hpp"

#include <cstdint>

namespace rules {

namespace {

// Per band, its total and the group of every roll 1..total, so a draw walks no table.
constexpr int kMaxBandTotal = 40;

struct BandRolls {
    int total = 0;
    std::array<std::uint8_t, kMaxBandTotal + 1> group{};
};

constexpr auto kBandRolls = [] {
    std::array<BandRolls, kBandCount> table{};
    for (int b = 0; b < kBandCount; ++b) {
        table[b].total = bandTotal(b);
        for (int r = 1; r <= table[b].total; ++r)
            table[b].group[r] = static_cast<std::uint8_t>(groupForRoll(b, r));
    }
    return table;
}();

static_assert([] {
    for (int b = 0; b < kBandCount; ++b)
        if (bandTotal(b) > kMaxBandTotal) return false;
    return true;
}());

} // namespace

int drawWeightedShape(std::mt19937& engine, int score) {
    const int b = bandForScore(score);
    const int r = pf::drawInt(engine, 1, kBandRolls[b].total);
    const auto& group = kWeightBands[b].groups[kBandRolls[b].group[r]];
    const int last = static_cast<int>(group.shapes.size()) - 1;
    return group.shapes[pf::drawInt(engine, 0, last)];
}

int drawAnyShape(std::mt19937& engine) {
    return pf::drawInt(engine, 0, kShapeCount - 1);
}

} // namespace rules
