// The piece under the finger driven by touches, without the screen: a board layer, a tray of one
// domino, the turn, and hooks of a plain game or of the rotate mode. The end of the turn is the
// screen's, so a release here only hands it over.

#include "board/piece_drag.hpp"
#include "part_fixture.hpp"
#include "pieces/block_factory.hpp"
#include "pieces/ublock.hpp"

namespace {

using rules::TurnPhase;

constexpr int DOMINO = 1; // two cells lying; the origin is the right one

// Stands in for the game mode. The flags can be changed between touches, and the counters tell
// whether a touch reached the mode or was kept by the drag.
struct Hooks : PlayHooks {
    bool rotate = false, pickAllowed = true;
    int taps = 0, pressMoves = 0;
    bool rotateModeOn() const override { return rotate; }
    bool mayPick(int) const override { return pickAllowed; }
    void onRotateTap() override { ++taps; }
    void onPressMoved(pf::Vec2) override { ++pressMoves; }
};

class DragByTouch : public board_test::PartOnABareScene {
protected:
    // The base class must run the scene before the layer joins it. The layer is attached and the
    // slots are placed before the deal, and the turn starts last, once the drag is listening.
    void SetUp() override {
        PartOnABareScene::SetUp();
        scene->addChild(layer);
        state.attach(layer.get());
        geometry.place({100, 1500});
        // Puts the slots at x 250, 550 and 850, though only slot 0 is dealt a piece.
        for (int s = 0; s < rules::kTraySlots; ++s)
            geometry.setTrayAnchor(s, {250.0f + 300.0f * float(s), 400});
        tray.deal(0, BlockFactory::getInstance().getNewBlock(DOMINO, 17), UBlock::LOOK_TRAY);
        h.advance(0.5f); // the pop-in
        // Both callbacks only count, so after a release the piece stays held and a test can look
        // at that state.
        drag.listen(layer.get(), {.release = [this] { ++releases; }, .cancelled = [this] { ++cancels; }});
        turn.on(rules::TurnEvent::Start);
    }
    Block* piece() const { return state.pieces()[0]; }
    pf::Vec2 grab() const { return piece()->worldPosition() + pf::Vec2{0, 54}; } // its square's centre
    // Where the finger goes for the held piece's origin to rest on board cell (row, column).
    pf::Vec2 over(int row, int column) const {
        // Adds the distance the piece still has to go to the finger's last point, which works
        // because the piece moves one to one with the finger. If the origin is 200 px left of the
        // cell's centre, the finger goes 200 px right. Call it after the pick-up, since the lift
        // changes the piece's position.
        return finger + (geometry.centres()[row][column] - piece()->position());
    }
    // These helpers record the point as they send it, so that over() and up() start from where the
    // finger last was.
    void down(pf::Vec2 p) { h.down(finger = p); }
    void move(pf::Vec2 p) { h.move(finger = p); }
    void up() { h.up(finger); }

    pf::NodePtr layer = pf::Node::create();
    StateWriter state;
    rules::Turn turn;
    BoardGeometry geometry;
    // Tray and drag are built from the members above them, and members are initialised in the
    // order of declaration, so they have to stay below.
    Tray tray{state, geometry, nullptr};
    Hooks hooks;
    PieceDrag drag{state, turn, geometry, tray, hooks};
    int releases = 0, cancels = 0;
    pf::Vec2 finger;
};

TEST_F(DragByTouch, ATouchOnThePiecesSquarePicksItUpAndLiftsIt) {
    struct Case {
        const char* what;
        // The square reaches 150 px to each side of its centre, so an offset of 160 just misses
        // it.
        pf::Vec2 offset; // from the square's centre
        bool paused, pickAllowed, picked;
    } cases[] = {
        {"on its square", {0, 0}, false, true, true},
        {"beside its square", {160, 0}, false, true, false},
        {"while paused", {0, 0}, true, true, false},
        {"refused by the tutorial", {0, 0}, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        turn.on(rules::TurnEvent::Start);
        if (c.paused) turn.on(rules::TurnEvent::Pause);
        hooks.pickAllowed = c.pickAllowed;
        // Read before the touch, since a pick moves the piece at once.
        const pf::Vec2 home = piece()->position();
        down(grab() + c.offset);
        EXPECT_EQ(state.held() == piece(), c.picked);
        EXPECT_EQ(piece()->lifted, c.picked);
        EXPECT_EQ(turn.phase(), c.picked ? TurnPhase::Holding : TurnPhase::Idle);
        EXPECT_FLOAT_EQ(piece()->position().y, home.y + (c.picked ? 300 : 0));
        // Sends a picked piece back, and the wait outlasts its 0.02 s slide, so the next case
        // finds it at rest in its slot.
        h.cancel();
        h.advance(0.1f);
    }
}

TEST_F(DragByTouch, TheHeldPieceFollowsTheFingerWithItsPreviewOnTheCellItWouldTake) {
    down(grab());
    // Taken after the lift, so the 300 px jump does not count as following the finger.
    const pf::Vec2 before = piece()->position();
    move(finger + pf::Vec2{-40, 25});
    EXPECT_FLOAT_EQ(piece()->position().x, before.x - 40);
    EXPECT_FLOAT_EQ(piece()->position().y, before.y + 25);
    EXPECT_EQ(turn.phase(), TurnPhase::Dragging);

    Block* preview = state.previews()[0];
    // With the origin on its right cell, the domino would cover (2, 4) and (2, 5). The preview
    // sits on the origin's cell.
    move(over(2, 5));
    ASSERT_TRUE(preview->isVisible());
    EXPECT_FLOAT_EQ(preview->position().x, geometry.centres()[2][5].x);
    EXPECT_FLOAT_EQ(preview->position().y, geometry.centres()[2][5].y);
    move(over(2, 0)); // the domino's left cell would be off the board
    EXPECT_FALSE(preview->isVisible());
}

TEST_F(DragByTouch, LettingGoHandsTheTurnToTheScreenWithThePieceHeld) {
    down(grab());
    move(over(4, 4));
    EXPECT_EQ(releases, 0);
    up();
    EXPECT_EQ(releases, 1);
    // The release callback here neither drops nor returns the piece, so it must still be held.
    EXPECT_EQ(state.held(), piece()) << "the drop or the return is the screen's";
    EXPECT_EQ(cancels, 0);
}

TEST_F(DragByTouch, ACancelledTouchSendsThePieceHomeAndEndsTheTurnAtRest) {
    const pf::Vec2 home = piece()->position();
    down(grab());
    move(over(4, 4));
    // Makes sure there is a preview to hide, or the check after the cancel would prove nothing.
    ASSERT_TRUE(state.previews()[0]->isVisible());
    h.cancel();
    EXPECT_EQ(state.held(), nullptr);
    EXPECT_FALSE(piece()->lifted);
    EXPECT_FALSE(state.previews()[0]->isVisible());
    EXPECT_EQ(turn.phase(), TurnPhase::Idle);
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(releases, 0);
    // The hold, the lift flag, the preview and the turn are settled at once; only the slide home
    // needs the clock.
    h.advance(0.1f);
    EXPECT_FLOAT_EQ(piece()->position().x, home.x);
    EXPECT_FLOAT_EQ(piece()->position().y, home.y);
}

TEST_F(DragByTouch, InTheRotateModeATouchPressesAndAReleaseBeforeALiftIsATap) {
    hooks.rotate = true;
    const pf::Vec2 home = piece()->position();
    down(grab());
    EXPECT_EQ(turn.phase(), TurnPhase::Pressed);
    EXPECT_EQ(state.held(), piece());
    EXPECT_FALSE(piece()->lifted) << "held unlifted";
    move(finger + pf::Vec2{5, 0});
    // While merely pressed, a move is reported to the mode's hook.
    EXPECT_EQ(hooks.pressMoves, 1);
    EXPECT_FALSE(state.previews()[0]->isVisible()) << "no preview before the lift";
    up();
    EXPECT_EQ(hooks.taps, 1);
    EXPECT_EQ(releases, 0) << "a tap ends no turn";
    // The tap lets go of the piece, so the second touch below starts a fresh press.
    EXPECT_EQ(state.held(), nullptr);
    EXPECT_FLOAT_EQ(piece()->position().x, home.x);

    down(grab());
    // Called directly, so the test does not depend on how long the press has to last.
    drag.liftPress(); // the mode's long press ran out
    EXPECT_TRUE(piece()->lifted);
    // The turn remembers that this drag began as a press. The release that follows therefore goes
    // to the screen, and the tap count stays at 1.
    EXPECT_TRUE(turn.liftedFromPress());
    up();
    EXPECT_EQ(hooks.taps, 1);
    EXPECT_EQ(releases, 1) << "a lifted press ends as a drag";
}

} // namespace
