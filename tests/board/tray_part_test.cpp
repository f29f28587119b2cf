// The tray's part on its own, on a bare scene: where a dealt piece sits and how it pops in, its
// hidden companions, a reshape in place, the graying and the hiding of the hint's ghosts.

#include "board/tray.hpp"
#include "part_fixture.hpp"
#include "pieces/block_factory.hpp"
#include "platform/scene/actions.hpp"

namespace {

constexpr int SQUARE = 24; // the 3 x 3 square
constexpr int DOMINO = 1;  // two cells lying

class TrayPart : public board_test::PartOnABareScene {
protected:
    void SetUp() override {
        PartOnABareScene::SetUp();
        scene->addChild(layer);
        state.attach(layer.get());
        for (int s = 0; s < Tray::SLOTS; ++s)
            geometry.setTrayAnchor(s, {100.0f + 200 * s, 300});
    }
    // Type 3 in the tray's look 7.
    void deal(int slot, int shape) { tray.deal(slot, BlockFactory::getInstance().getNewBlock(shape, 37), 7); }

    pf::NodePtr layer = pf::Node::create();
    StateWriter state;
    BoardGeometry geometry;
    Tray tray{state, geometry, nullptr};
};

TEST_F(TrayPart, ADealtPieceSitsCentredOnItsSlotAndPopsIn) {
    deal(1, SQUARE);
    Block* piece = state.pieces()[1];
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->name(), "preBlock1");
    EXPECT_EQ(piece->localZOrder(), 20);
    // Three rows of the 0.5 tray scale at a 107 px pitch: the origin one scaled cell below.
    EXPECT_FLOAT_EQ(piece->position().x, 300);
    EXPECT_FLOAT_EQ(piece->position().y, 300 - 53.5f);
    EXPECT_FLOAT_EQ(piece->scale(), 0.1f);
    h.advance(0.15f);
    EXPECT_NEAR(piece->scale(), 0.55f, 0.01f) << "past its size by a tenth";
    h.advance(0.15f);
    EXPECT_NEAR(piece->scale(), 0.5f, 0.01f);

    deal(0, DOMINO); // an even column count sits half a scaled cell right
    EXPECT_FLOAT_EQ(state.pieces()[0]->position().x, 100 + 26.75f);
    EXPECT_FLOAT_EQ(state.pieces()[0]->position().y, 300);
}

TEST_F(TrayPart, CompanionsWaitHiddenAboveTheirSlotInTheirLooks) {
    deal(2, SQUARE);
    struct Case {
        const char* name;
        Block* companion;
        int code;
    } cases[] = {{"preview", state.previews()[2], 39}, {"ghost", state.ghosts()[2], 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.companion, nullptr);
        EXPECT_FALSE(c.companion->isVisible());
        EXPECT_EQ(c.companion->opacity(), 120);
        EXPECT_EQ(c.companion->colorCode, c.code);
        EXPECT_EQ(c.companion->shapeId, SQUARE);
        EXPECT_FLOAT_EQ(c.companion->position().x, 500);
        EXPECT_FLOAT_EQ(c.companion->position().y, 400);
    }
}

TEST_F(TrayPart, AReshapeKeepsTheColourAtOnceAndAnEmptySlotStaysEmpty) {
    deal(0, SQUARE);
    tray.reshape(0, DOMINO);
    Block* piece = state.pieces()[0];
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(piece->shapeId, DOMINO);
    EXPECT_EQ(piece->colorCode, 37);
    EXPECT_FLOAT_EQ(piece->scale(), 0.5f) << "no pop-in";
    EXPECT_EQ(state.previews()[0]->shapeId, DOMINO);
    EXPECT_FALSE(state.previews()[0]->isVisible());
    tray.reshape(1, DOMINO);
    EXPECT_EQ(state.pieces()[1], nullptr);
}

TEST_F(TrayPart, GraysWhatFitsNowhereUngraysWhatFitsAndHidesThePreviews) {
    deal(0, SQUARE);
    deal(2, DOMINO);
    state.previews()[2]->setVisible(true); // left showing by a drag
    Tray::Fit fit = tray.gray([](const Block* piece) { return piece->shapeId == DOMINO; });
    EXPECT_EQ(fit.pieces, 2) << "the empty slot is not counted";
    EXPECT_EQ(fit.fitting, 1);
    EXPECT_TRUE(state.pieces()[0]->gray);
    EXPECT_FALSE(state.pieces()[2]->gray);
    EXPECT_FALSE(state.previews()[2]->isVisible());
    fit = tray.gray([](const Block*) { return true; });
    EXPECT_EQ(fit.fitting, 2);
    EXPECT_FALSE(state.pieces()[0]->gray) << "room again: ungrayed";
}

TEST_F(TrayPart, HidingTheGhostsEndsTheirBlink) {
    deal(1, SQUARE);
    Block* ghost = state.ghosts()[1];
    ghost->setVisible(true);
    ghost->runAction(pf::repeatForever(pf::sequence(pf::fadeOut(0.5f), pf::fadeIn(0.5f))));
    tray.hideGhosts();
    EXPECT_FALSE(ghost->isVisible());
    EXPECT_EQ(ghost->numberOfRunningActions(), 0u);
}

} // namespace
