#include "pieces/rules/weights.hpp"

#include "pieces/rules/shapes.hpp"

namespace rules {

int drawWeightedShape(std::mt19937& engine, int score) {
    const int band = bandForScore(score);
    const int r = std::uniform_int_distribution<int>(1, bandTotal(band))(engine);
    const auto& group = kWeightBands[band].groups[groupForRoll(band, r)];
    const int last = static_cast<int>(group.shapes.size()) - 1;
    return group.shapes[std::uniform_int_distribution<int>(0, last)(engine)];
}

int drawAnyShape(std::mt19937& engine) {
    return std::uniform_int_distribution<int>(0, kShapeCount - 1)(engine);
}

} // namespace rules
