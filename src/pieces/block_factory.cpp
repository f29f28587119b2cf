#include "pieces/block_factory.hpp"

#include "pieces/rules/weights.hpp"
#include "platform/base/context.hpp"
#include "platform/base/random.hpp"

BlockFactory& BlockFactory::getInstance() {
    // A reset deals from the lowest band again, as in a new process.
    return pf::Context::remade<BlockFactory>(pf::Context::Stage::game);
}

BlockFactory::BlockFactory() {
    for (int s = 0; s < rules::kShapeCount; ++s) {
        for (int r = 0; r < rules::kShapeGrid; ++r)
            for (int c = 0; c < rules::kShapeGrid; ++c)
                shapes[s][r][c] = rules::shapeCell(s, r, c);
        nextShape[s] = rules::kNextShape[s];
    }
}

BlockPtr BlockFactory::getNewBlock(int shapeId, int colorCode) {
    if (!rules::isShapeId(shapeId)) shapeId = 0;
    int codes[rules::kShapeGrid * rules::kShapeGrid];
    for (int r = 0; r < rules::kShapeGrid; ++r)
        for (int c = 0; c < rules::kShapeGrid; ++c)
            codes[r * rules::kShapeGrid + c] = shapes[shapeId][r][c] ? colorCode : 0;
    auto block = Block::create();
    block->initWithData(codes);
    block->shapeId = shapeId;
    block->colorCode = colorCode;
    return block;
}

void BlockFactory::useBand(int band) {
    if (band == band_) return; // the table is only read back, so a weighted draw need not rebuild it
    band_ = band;
    groups.clear();
    int sum = 0;
    for (const auto& g : rules::kWeightBands[band].groups) {
        sum += g.weight;
        groups.push_back({g.weight, std::vector<int>(g.shapes.begin(), g.shapes.end()), sum});
    }
}

void BlockFactory::initWeightBlockGroup(int, int) {
    useBand(0);
}

BlockPtr BlockFactory::getNewBlockByWeight(int colorCode, int score) {
    useBand(rules::bandForScore(score));
    return getNewBlock(rules::drawWeightedShape(pf::Random::engine(), score), colorCode);
}

BlockPtr BlockFactory::getNewBlockByRandom(int colorCode) {
    return getNewBlock(rules::drawAnyShape(pf::Random::engine()), colorCode);
}
