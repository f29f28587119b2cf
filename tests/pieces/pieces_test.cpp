// Cells, pieces and the factory on the real scene graph.

#include "pieces/block.hpp"
#include "pieces/block_factory.hpp"
#include "pieces/rules/weights.hpp"
#include "pieces/ublock.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/scene.hpp"
#include "support/frames.hpp"
#include "support/harness.hpp"

#include <gtest/gtest.h>

namespace {

class Pieces : public testing::Test {
protected:
    void SetUp() override {
        testing_support::addCellFrames();
        scene_ = pf::Scene::create();
        harness_.run(scene_);
    }

    UBlockPtr cell(int code) {
        auto c = UBlock::create();
        c->initWithData(code);
        return c;
    }

    testing_support::Harness harness_;
    pf::ScenePtr scene_;
};

std::string pictureOf(const UBlock& c) {
    return c.picture->frameName();
}

} // namespace

TEST_F(Pieces, CellPictureFollowsTheLookDigit) {
    struct Case {
        int code;
        const char* picture;
    } cases[] = {{5, "cube_1_0.png"},    {35, "cube_1_0.png"},   {36, "cube_1_3.png"}, {37, "cube_1_3.png"},
                 {38, "cube_1_3_l.png"}, {39, "cube_1_3_s.png"}, {30, "cube_1_3.png"}, {66, "cube_1_6.png"}};
    for (const auto& c : cases)
        EXPECT_EQ(pictureOf(*cell(c.code)), c.picture) << c.code;
}

TEST_F(Pieces, HighlightReturnsToTheCreationCode) {
    auto c = cell(36);
    c->setBlockColor(8);
    EXPECT_EQ(c->data, 38);
    EXPECT_EQ(pictureOf(*c), "cube_1_3_l.png");
    c->setBlockColor1(48);
    c->setBlockColor1(58);
    EXPECT_EQ(c->originData, 36);
    c->setOriginColor();
    EXPECT_EQ(c->data, 36);
    EXPECT_EQ(pictureOf(*c), "cube_1_3.png");

    c->mark();
    c->initWithData(26);
    EXPECT_FALSE(c->marked);
    EXPECT_EQ(c->baseColor, 6);
}

TEST_F(Pieces, LaterDelayedClearReplacesTheEarlierOne) {
    auto parent = pf::Node::create();
    scene_->addChild(parent);
    auto c = cell(16);
    parent->addChild(c);
    c->setPosition(214, 321);
    UBlock* raw = c.get();
    c.reset();
    raw->eliminate(0.1f);
    raw->eliminate(0.15f);
    harness_.advance(0.12f);
    ASSERT_EQ(parent->children().size(), 1u);
    EXPECT_EQ(parent->children()[0].get(), raw);
    harness_.advance(0.05f);

    // The cell is gone; its burst plays where it was, in its colour, over the board cells.
    ASSERT_EQ(parent->children().size(), 1u);
    pf::Node* burst = parent->children()[0].get();
    EXPECT_NE(burst, raw);
    EXPECT_EQ(burst->position(), pf::Vec2(214, 321));
    EXPECT_EQ(burst->localZOrder(), 190);
    auto* picture =
        dynamic_cast<pf::Sprite*>(burst->getChildByName("Node_position")->getChildByName("cube_dis"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->frameName(), "cube_dis_1.png");
    harness_.advance(0.92f);
    EXPECT_TRUE(parent->children().empty());
}

TEST_F(Pieces, ShapeCountsAndCellPlacement) {
    auto& factory = BlockFactory::getInstance();
    struct Case {
        int shape, columns, rows, cells;
    } cases[] = {{0, 1, 1, 1}, {30, 5, 1, 5}, {29, 1, 5, 5}, {24, 3, 3, 9}, {26, 3, 3, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shape);
        auto b = factory.getNewBlock(c.shape, 17);
        EXPECT_EQ(b->getColumnCount(), c.columns);
        EXPECT_EQ(b->getRowCount(), c.rows);
        EXPECT_EQ(b->getBlockCount(), c.cells);
        EXPECT_EQ(b->shapeId, c.shape);
    }
    auto single = factory.getNewBlock(0, 17);
    ASSERT_NE(single->cells[4][2], nullptr);
    EXPECT_EQ(single->cells[4][2]->position(), pf::Vec2(0, 0)); // on the piece's origin

    auto bar = factory.getNewBlock(29, 17); // standing five-bar: row 0 is four cells up
    EXPECT_EQ(bar->cells[0][2]->position(), pf::Vec2(0, 4 * 108));
    EXPECT_EQ(bar->cells[0][2]->localZOrder(), 4);
    bar->setDistance(107);
    EXPECT_EQ(bar->cells[0][2]->position(), pf::Vec2(0, 4 * 107));
}

TEST_F(Pieces, FactoryCodesEveryCellOfTheShape) {
    auto b = BlockFactory::getInstance().getNewBlock(24, 57);
    int cells = 0;
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c) {
            if (!b->cells[r][c]) {
                EXPECT_EQ(b->data[r][c], 0);
                continue;
            }
            ++cells;
            EXPECT_EQ(b->cells[r][c]->data, 57);
            EXPECT_EQ(b->data[r][c], 57);
            EXPECT_EQ(b->cells[r][c]->row, r);
            EXPECT_EQ(b->cells[r][c]->column, c);
        }
    EXPECT_EQ(cells, 9);
    EXPECT_EQ(BlockFactory::getInstance().getNewBlock(99, 57)->shapeId, 0); // a bad id gives the single cell
}

TEST_F(Pieces, RebuildingAPieceLeavesOnlyTheNewShape) {
    auto b = BlockFactory::getInstance().getNewBlock(24, 17);
    int codes[25] = {};
    codes[4 * 5 + 2] = 27;
    b->initWithData(codes);
    EXPECT_EQ(b->children().size(), 1u);
    EXPECT_EQ(b->getBlockCount(), 1);
    EXPECT_EQ(b->data[4][2], 27);
}

TEST_F(Pieces, GrayAndLookChangesLeaveTheShapeData) {
    auto b = BlockFactory::getInstance().getNewBlock(9, 37);
    b->setGray(true);
    EXPECT_EQ(b->cells[4][1]->picture->color(), Block::GRAY_TINT);
    b->setGray(false);
    for (auto& row : b->cells)
        for (UBlock* c : row) {
            if (!c) continue;
            EXPECT_EQ(c->picture->color(), pf::Color3B::white());
        }

    b->changeBlockColor(9);
    EXPECT_EQ(pictureOf(*b->cells[4][1]), "cube_1_3_s.png");
    EXPECT_EQ(b->cells[4][1]->baseColor, 9);
    EXPECT_EQ(b->colorCode, 37);
    EXPECT_EQ(b->data[4][1], 37);
}

TEST_F(Pieces, StoppingABlinkingPieceLeavesItWholeAndStill) {
    auto b = BlockFactory::getInstance().getNewBlock(1, 5);
    scene_->addChild(b);
    b->playBlinkBlockActions();
    b->playBlinkBlockActions(); // a second hint must not stack a second blink
    UBlock* c = b->cells[4][1];
    EXPECT_EQ(c->picture->numberOfRunningActions(), 1u);
    harness_.advance(0.4f);
    EXPECT_GT(c->picture->opacity(), 0);
    EXPECT_LT(c->picture->opacity(), 255);
    b->stopAllBlockActions();
    EXPECT_EQ(c->picture->numberOfRunningActions(), 0u);
    EXPECT_EQ(c->picture->opacity(), 255);
}

TEST_F(Pieces, WeightedDealUsesTheSharedEngineAndTheBandOfTheScore) {
    auto& factory = BlockFactory::getInstance();
    struct Case {
        int score;
        size_t groups;
        int total;
    } cases[] = {{999, 8, 20}, {1000, 10, 26}, {2999, 11, 31}, {4000, 12, 36}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.score);
        pf::Random::seed(77);
        std::mt19937 twin(77);
        for (int i = 0; i < 20; ++i)
            EXPECT_EQ(factory.getNewBlockByWeight(17, c.score)->shapeId,
                      rules::drawWeightedShape(twin, c.score));
        ASSERT_EQ(factory.groups.size(), c.groups);
        EXPECT_EQ(factory.groups.back().sum, c.total);
    }
    factory.initWeightBlockGroup(5000, 3);
    EXPECT_EQ(factory.groups.size(), 8u);
    EXPECT_EQ(factory.groups[0].blocks, (std::vector<int>{14, 19}));
    EXPECT_EQ(factory.groups[0].sum, 4);
    EXPECT_EQ(factory.nextShape[5], 6);
    EXPECT_EQ(factory.shapes[29][0][2], 1);
}
