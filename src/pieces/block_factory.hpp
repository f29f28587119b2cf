#pragma once
// The one source of pieces: the catalogue of 31 shapes, their rotation successors, and the
// score-dependent weight table new pieces are dealt from. Every draw uses the shared engine.

#include "pieces/block.hpp"
#include "pieces/rules/shapes.hpp"

namespace pf {
class Context;
}

#include <array>
#include <vector>

struct WeightBlockGroup {
    int weight = 0;
    std::vector<int> blocks; // shape ids
    int sum = 0;             // running total of the weights up to and including this group
};

class BlockFactory {
public:
    using Shape = std::array<std::array<int, rules::kShapeGrid>, rules::kShapeGrid>;

    static BlockFactory& getInstance();

    // A piece of the shape with every cell coded colorCode; not yet added anywhere. An id
    // outside the catalogue (a saved game gone bad) gives the single cell.
    BlockPtr getNewBlock(int shapeId, int colorCode);
    // Both arguments are ignored: the table of the lowest score band.
    void initWeightBlockGroup(int, int);
    BlockPtr getNewBlockByWeight(int colorCode, int score);
    BlockPtr getNewBlockByRandom(int colorCode);

    std::vector<WeightBlockGroup> groups; // the table of the last band used
    std::array<Shape, rules::kShapeCount> shapes{};
    std::array<int, rules::kShapeCount> nextShape{};

private:
    friend class pf::Context; // makes the one factory
    BlockFactory();
    void useBand(int band);
    int band_ = -1; // the band `groups` holds
};
