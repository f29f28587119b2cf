// The sizes, opacities, layers and delays of a turn as the running screen shows them: a dropped
// cell settling, the drop preview, a piece sent back, a piece popping into its slot and the graying
// that waits for the pop-in.

#include "board/script_probe.hpp"
#include "play_screen_fixture.hpp"
#include "screen_reading.hpp"

#include <algorithm>
#include <vector>

using namespace board_test;

namespace {

// The board cells: the cells that sit directly in the board layer (a piece's cells sit in it).
std::vector<UBlock*> boardCells(PlayScene* screen) {
    std::vector<UBlock*> found;
    for (const auto& child : gameRoot(screen)->children())
        if (auto* cell = dynamic_cast<UBlock*>(child.get())) found.push_back(cell);
    return found;
}

} // namespace

TEST_F(PlayScreen, DroppedCellsStartAtDragSizeAndSettleOnThePitch) {
    setBoard({});
    setTray(9, 0, 0); // the 2 x 2 square: its origin is its bottom-right cell
    dragTo(0, 4, 4);
    const auto cells = boardCells(s);
    ASSERT_EQ(cells.size(), 4u);
    for (const UBlock* cell : cells) {
        EXPECT_FLOAT_EQ(cell->scale(), 0.88f);
        EXPECT_EQ(cell->getColor(), 6);
    }
    h.advance(0.05f);
    std::vector<pf::Vec2> at;
    for (const UBlock* cell : cells) {
        EXPECT_FLOAT_EQ(cell->scale(), 0.992f);
        at.push_back(cell->position());
    }
    std::vector<pf::Vec2> centres;
    for (int r : {3, 4})
        for (int c : {3, 4})
            centres.push_back(*PlayScreenProbe(*s).cellWorldPosition(r, c));
    EXPECT_TRUE(std::is_permutation(at.begin(), at.end(), centres.begin(), centres.end()));
}

TEST_F(PlayScreen, PreviewShowsFaintOnTheCellAndAReturnedPieceLeavesTheHeldLayer) {
    setBoard({});
    setTray(1, 0, 0);
    const pf::Vec2 target = *PlayScreenProbe(*s).cellWorldPosition(2, 3);
    const pf::Vec2 finger = fingerFor(0, target);
    h.down(*PlayScreenProbe(*s).slotWorldPosition(0));
    h.move(finger);
    pf::Node* preview = nullptr;
    for (const auto& child : gameRoot(s)->children())
        if (dynamic_cast<Block*>(child.get()) && child->isVisible() &&
            child->name().rfind("preBlock", 0) != 0)
            preview = child.get();
    ASSERT_NE(preview, nullptr) << "no preview shown over a fitting spot";
    EXPECT_EQ(preview->position(), target);
    EXPECT_EQ(preview->opacity(), 120);

    pf::Node* piece = trayPiece(s, 0);
    ASSERT_EQ(piece->localZOrder(), 100) << "held";
    const pf::Vec2 offBoard = finger + pf::Vec2{0, 2000};
    h.move(offBoard);
    h.up(offBoard);
    EXPECT_EQ(piece->localZOrder(), 0);
    EXPECT_FLOAT_EQ(piece->scale(), 0.5f);
}

// The pop-in overshoots by a tenth over 0.15 s and settles over the next 0.15 s.
TEST_F(PlayScreen, PiecesPopIntoTheirSlotPastTheirSizeAndBack) {
    struct Case {
        const char* what;
        int shape;
        float size; // at rest: 0.5, five-bars 0.4
    } cases[] = {{"2 x 2 square", 9, 0.5f}, {"lying five-bar", 30, 0.4f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        s->flushPreblock(1, c.shape);
        pf::Node* piece = trayPiece(s, 1);
        ASSERT_NE(piece, nullptr);
        EXPECT_FLOAT_EQ(piece->scale(), 0.1f);
        float peak = 0, peakAt = 0;
        for (int f = 1; f <= 24; ++f) {
            h.frame();
            if (piece->scale() > peak) peak = piece->scale(), peakAt = f * testing_support::FRAME;
        }
        EXPECT_NEAR(peak, c.size * 1.1f, 1e-3);
        EXPECT_NEAR(peakAt, 0.15f, 1.5f * testing_support::FRAME);
        EXPECT_FLOAT_EQ(piece->scale(), c.size);
    }
}

TEST_F(PlayScreen, ANewDealIsGrayedOnlyAfterItsPopIn) {
    // Only single cells fit on this board.
    setBoard(
        {"1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1"});
    s->flushPreBlocks(false, false);
    const auto dealt = dumpOf(s);
    std::vector<bool> fitsNowhere;
    for (const auto& shape : dealt["tray"].GetArray())
        fitsNowhere.push_back(shape.GetInt() != 0);
    ASSERT_NE(std::count(fitsNowhere.begin(), fitsNowhere.end(), true), 0)
        << "this seed dealt three single cells";

    auto grayNow = [this] {
        std::vector<bool> gray;
        const auto dump = dumpOf(s);
        for (const auto& g : dump["trayGray"].GetArray())
            gray.push_back(g.GetBool());
        return gray;
    };
    h.advance(0.2f);
    EXPECT_EQ(grayNow(), std::vector<bool>(3, false));
    h.advance(0.1f); // 0.3 s: the check at 0.26 s has run
    EXPECT_EQ(grayNow(), fitsNowhere);
}
