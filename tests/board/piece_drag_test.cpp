// The piece under the finger on its own, on a bare scene: which piece a touch picks, the lift to
// drag size, the drop preview and the slide back to the slot.

#include "board/piece_drag.hpp"
#include "part_fixture.hpp"
#include "pieces/block_factory.hpp"
#include "pieces/ublock.hpp"

namespace {

constexpr int DOMINO = 1; // two cells lying

class DragPart : public board_test::PartOnABareScene {
protected:
    // The piece is a child of the scene itself, so the positions the tests read are in the scene's
    // own space.
    BlockPtr piece(pf::Vec2 at) {
        BlockPtr b = BlockFactory::getInstance().getNewBlock(DOMINO, 37);
        b->setPosition(at);
        scene->addChild(b);
        return b;
    }
    // Reads the first cell found, row by row, and stands for the whole piece, so a look that
    // reached only some cells could go unnoticed. A piece without cells gives -1.
    static int lookOf(const Block& b) {
        for (const auto& row : b.cells)
            for (const UBlock* cell : row)
                if (cell) return cell->baseColor;
        return -1;
    }
};

TEST_F(DragPart, ATouchPicksTheFirstPieceWhoseSquareAboveItsOriginHoldsIt) {
    BlockPtr left = piece({100, 100}), right = piece({350, 100});
    // The empty middle slot must be passed over: the touch at (260, 154) has to get beyond it to
    // reach slot 2.
    StateWriter::Slots slots{left.get(), nullptr, right.get()};
    // The 300 px square of a piece at (100, 100) spans x -50..250 and y 4..304 (54 px above).
    struct Case {
        pf::Vec2 at;
        // The right piece's square spans x 200..500, so the two squares overlap from 200 to 250.
        // At x 240 both hold the touch and the lower slot wins; at 260 the left square has ended
        // and slot 2 is picked.
        int slot;
    } cases[] = {{{100, 154}, 0}, {{-49, 5}, 0},   {{100, 2}, rules::kNoSlot},  {{100, 306}, rules::kNoSlot},
                 {{240, 154}, 0}, {{260, 154}, 2}, {{600, 154}, rules::kNoSlot}};
    for (const Case& c : cases)
        EXPECT_EQ(PieceDrag::pick(slots, c.at), c.slot) << c.at.x << ", " << c.at.y;
}

TEST_F(DragPart, ALiftedPieceIsAboveTheFingerAtDragSizeInTheLookItFitsIn) {
    for (bool gray : {false, true}) {
        SCOPED_TRACE(gray ? "gray" : "fits");
        BlockPtr b = piece({100, 100});
        // Starts at half size so that the growth to full size can be seen.
        b->setScale(0.5f);
        b->setGray(gray);
        PieceDrag::lift(*b);
        EXPECT_TRUE(b->lifted);
        // Read before the clock moves: the 300 px jump is immediate, while the scale takes time to
        // arrive.
        EXPECT_FLOAT_EQ(b->position().y, 400) << "300 px up";
        EXPECT_EQ(b->localZOrder(), 100);
        // One board cell's pitch: the 856 px board divided by 8 cells.
        EXPECT_FLOAT_EQ(b->distance, 107);
        EXPECT_EQ(lookOf(*b), gray ? 7 : 8);
        h.advance(0.11f);
        EXPECT_FLOAT_EQ(b->scale(), 1.0f) << "in 0.1 s";
    }
}

TEST_F(DragPart, ThePreviewShowsOnItsCellOrHides) {
    BlockPtr preview = piece({0, 0});
    preview->setVisible(false);
    PieceDrag::showPreview(preview.get(), pf::Vec2{250, 380});
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->opacity(), 120);
    EXPECT_FLOAT_EQ(preview->position().x, 250);
    PieceDrag::showPreview(preview.get(), std::nullopt);
    EXPECT_FALSE(preview->isVisible());
    // Nothing to assert here; the call only has to return without touching the null piece.
    PieceDrag::showPreview(nullptr, pf::Vec2{1, 1}); // a slot without one
}

TEST_F(DragPart, AReturnSlidesHomeAtTraySizeThenTakesATrayLookUnlessGray) {
    for (bool gray : {false, true}) {
        SCOPED_TRACE(gray ? "gray" : "fits");
        BlockPtr b = piece({300, 700});
        b->setGray(gray);
        // Lifting first gives the return something to undo: the flag, the draw order of 100 and
        // the 300 px offset.
        PieceDrag::lift(*b);
        // The callback supplies the look for a piece that fits. The gray one must still show 7 at
        // the end, not the 6 offered here.
        PieceDrag::sendHome(*b, {120, 90}, [] { return 6; });
        EXPECT_FALSE(b->lifted);
        EXPECT_EQ(b->localZOrder(), 0);
        EXPECT_FLOAT_EQ(b->scale(), 0.5f) << "tray size at once";
        EXPECT_NE(b->getActionByTag(PieceDrag::RETURN_TAG), nullptr);
        h.advance(0.05f); // the slide takes 0.02 s
        EXPECT_FLOAT_EQ(b->position().x, 120);
        EXPECT_FLOAT_EQ(b->position().y, 90);
        EXPECT_EQ(lookOf(*b), gray ? 7 : 6) << "the look drawn, or gray left as it was";
    }
}

} // namespace
