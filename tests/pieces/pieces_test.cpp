// Cells, pieces and the factory on the real scene graph.

#include "pieces/block.hpp"
#include "pieces/block_factory.hpp"
#include "pieces/rules/weights.hpp"
#include "pieces/ublock.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/timeline.hpp"
#include "rules/catalogue_table.hpp"
#include "support/frames.hpp"
#include "support/harness.hpp"

#include <gtest/gtest.h>

namespace {

// Checks cells, whole pieces and the piece factory on live nodes, comparing frame names instead of
// textures. A colour-and-look code goes in through a cell or the factory, and the tests read back
// the picture, the stored data and the node tree. A clearing cell and a blinking piece need time
// to pass, so they hang under the running scene and the harness steps them. The factory is one
// shared object, so its weight table carries over from one deal to the next.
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

// The last digit is the look and the rest picks the colour: 36 and 37 show colour 3 plain, 38 adds
// _l and 39 adds _s. Look 5 ignores the colour, so 5 and 35 both give cube_1_0.png.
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
    // setBlockColor swaps the last digit and keeps the colour, so 36 with 8 becomes 38.
    c->setBlockColor(8);
    EXPECT_EQ(c->data, 38);
    EXPECT_EQ(pictureOf(*c), "cube_1_3_l.png");
    // Two whole-code changes in a row must not overwrite originData; if the second saved 48 as the
    // origin, setOriginColor could not get back to 36.
    c->setBlockColor1(48);
    c->setBlockColor1(58);
    EXPECT_EQ(c->originData, 36);
    c->setOriginColor();
    EXPECT_EQ(c->data, 36);
    EXPECT_EQ(pictureOf(*c), "cube_1_3.png");

    // A cell set up again starts afresh: the mark is dropped and baseColor is the new last digit,
    // 6 from 26.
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
    // From here the parent's list keeps the cell alive, so raw may be dereferenced only until the
    // clear removes it; afterwards it serves as an address to compare.
    c.reset();
    raw->eliminate(0.1f);
    raw->eliminate(0.15f);
    // 0.12 s is past the first delay of 0.1 and short of the second of 0.15, so a cell still
    // present shows that the first clear was dropped. The next 0.05 s brings the total to 0.17.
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
    EXPECT_FLOAT_EQ(burst->scale(), 0.992f);
    auto* frames = dynamic_cast<pf::Timeline*>(burst->getActionByTag(pf::Timeline::ACTION_TAG));
    ASSERT_NE(frames, nullptr) << "the burst runs its layout's timeline";
    EXPECT_EQ(frames->startFrame(), 0);
    EXPECT_EQ(frames->endFrame(), 53);
    EXPECT_FALSE(frames->isLooping());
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
    // setDistance must move cells that are already placed, not just set the step for later ones:
    // the top cell drops from 432 to 428.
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
    // The codes run row by row, five to a row, so 4 * 5 + 2 is the square at row 4, column 2.
    codes[4 * 5 + 2] = 27;
    b->initWithData(codes);
    // The nine old cells must leave the child list too, or they would still be drawn around the
    // new one.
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
    // Removing the fade alone would leave the picture at whatever opacity it had reached, so
    // stopping also has to put 255 back.
    b->stopAllBlockActions();
    EXPECT_EQ(c->picture->numberOfRunningActions(), 0u);
    EXPECT_EQ(c->picture->opacity(), 255);
}

namespace {

// The factory's table as the written band: weights, shapes and running sums, in order.
void expectGroupsAre(const std::vector<WeightBlockGroup>& groups, const catalogue_table::Band& band) {
    // A failed ASSERT returns from this helper alone, not from the calling test; it also keeps the
    // loop from indexing past band.groups.
    ASSERT_EQ(groups.size(), band.groups.size());
    int sum = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        SCOPED_TRACE(testing::Message() << "group " << g);
        // sum includes the group's own weight, so weights of 2 and 3 would give sums of 2 and 5.
        sum += band.groups[g].weight;
        EXPECT_EQ(groups[g].weight, band.groups[g].weight);
        EXPECT_EQ(groups[g].blocks, band.groups[g].shapes);
        EXPECT_EQ(groups[g].sum, sum);
    }
    EXPECT_EQ(sum, band.total);
}

} // namespace

TEST_F(Pieces, WeightedDealUsesTheSharedEngineAndTheBandOfTheScore) {
    auto& factory = BlockFactory::getInstance();
    const int scores[] = {999, 1000, 2999, 3000, 4000};
    for (int i = 0; i < 5; ++i) { // one score in each band, A to E
        SCOPED_TRACE(scores[i]);
        // Both generators restart from 77 for each score, so the twenty shapes can be expected to
        // agree only if the factory uses up its random numbers just as drawWeightedShape does.
        pf::Random::seed(77);
        std::mt19937 twin(77);
        for (int d = 0; d < 20; ++d)
            EXPECT_EQ(factory.getNewBlockByWeight(17, scores[i])->shapeId,
                      rules::drawWeightedShape(twin, scores[i]));
        expectGroupsAre(factory.groups, catalogue_table::kBands[i]);
    }
    // The loop leaves the last band's groups behind; this call has to replace them with the first
    // band's, not append to them.
    factory.initWeightBlockGroup(5000, 3);
    expectGroupsAre(factory.groups, catalogue_table::kBands[0]);
}

// Every piece the factory builds has the cells of its catalogue rows, and turns as the table says.
TEST_F(Pieces, FactoryPiecesHaveTheCatalogueCells) {
    auto& factory = BlockFactory::getInstance();
    for (int shape = 0; shape < 31; ++shape) {
        SCOPED_TRACE(testing::Message() << "shape " << shape << ": " << catalogue_table::kShapes[shape].rows);
        auto b = factory.getNewBlock(shape, 17);
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 5; ++c)
                EXPECT_EQ(b->cells[r][c] != nullptr, catalogue_table::cellAt(shape, r, c) == 1)
                    << "row " << r << " column " << c;
        EXPECT_EQ(factory.nextShape[shape], catalogue_table::kShapes[shape].next);
    }
}
