// The tray on the real play screen: which deals are shown, where and how big pieces sit, graying of
// pieces that fit nowhere, and the revive deal of pieces sure to fit.

#include "board/piece_fit.hpp"
#include "board/script_probe.hpp"
#include "pieces/rules/weights.hpp"
#include "platform/rules/draw.hpp"
#include "play_screen_fixture.hpp"

#include <array>
#include <set>

using namespace board_test;

namespace {

using Deal = std::array<int, 3>;

// The draws the screen makes for one deal of three, in its order: per slot a look from the one
// usable look, a type, then a shape by weight.
Deal drawDeal(std::mt19937& engine, int score) {
    Deal d{};
    for (int& shape : d) {
        pf::drawInt(engine, 0, 0);
        pf::drawInt(engine, 1, 6);
        shape = rules::drawWeightedShape(engine, score);
    }
    return d;
}

// A deal the player must never see: two or more 3 x 3 squares (shape 24), or three equal shapes.
bool twoBigSquares(const Deal& d) {
    return (d[0] == 24) + (d[1] == 24) + (d[2] == 24) >= 2;
}
bool threeEqual(const Deal& d) {
    return d[0] == d[1] && d[1] == d[2];
}
bool refused(const Deal& d) {
    return twoBigSquares(d) || threeEqual(d);
}

Deal trayShapes(const GameScene& s) {
    const auto& slots = s.model().slots;
    return {slots[0].shapeId, slots[1].shapeId, slots[2].shapeId};
}

} // namespace

// A seed whose first draw would show two 3 x 3 squares or three equal shapes must lead to the deal
// that the following draws give, all three slots drawn again from slot 0.
TEST_F(PlayScreen, DealsWithTwoBigSquaresOrThreeEqualShapesAreDealtAgain) {
    struct Case {
        const char* what;
        int score;
        bool (*rejects)(const Deal&);
    } cases[] = {{"two 3 x 3 squares", 4000, twoBigSquares}, {"three equal shapes", 0, threeEqual}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int found = 0;
        for (std::uint32_t seed = 1; found < 5 && seed < 200000; ++seed) {
            std::mt19937 twin(seed);
            if (!c.rejects(drawDeal(twin, c.score))) continue;
            Deal expected;
            do
                expected = drawDeal(twin, c.score);
            while (refused(expected));
            ++found;
            PlaySceneTestAccess::setScore(*s, c.score);
            pf::Random::seed(seed);
            s->flushPreBlocks(false, false);
            EXPECT_EQ(trayShapes(*s), expected) << "seed " << seed;
        }
        EXPECT_EQ(found, 5) << "no seed exercises the re-deal";
    }
    // And over many ordinary deals, never one of them.
    pf::Random::seed(99);
    PlaySceneTestAccess::setScore(*s, 5000);
    for (int i = 0; i < 400; ++i) {
        s->flushPreBlocks(false, false);
        const Deal d = trayShapes(*s);
        ASSERT_FALSE(refused(d)) << d[0] << " " << d[1] << " " << d[2];
    }
}

// A seed's first deals on the real screen, written out: the same on every build, so a recorded
// game deals these pieces wherever it is replayed.
TEST_F(PlayScreen, ASeedDealsThesePieces) {
    struct Case {
        std::uint32_t seed;
        int score;
        Deal deals[3];
    } cases[] = {{7, 0, {{14, 2, 24}, {14, 14, 9}, {19, 25, 4}}},
                 {2024, 4500, {{14, 7, 7}, {9, 14, 1}, {4, 0, 23}}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "seed " << c.seed);
        PlaySceneTestAccess::setScore(*s, c.score);
        pf::Random::seed(c.seed);
        for (const Deal& expected : c.deals) {
            s->flushPreBlocks(false, false);
            const Deal d = trayShapes(*s);
            EXPECT_EQ(d, expected) << d[0] << ", " << d[1] << ", " << d[2];
        }
    }
}

TEST_F(PlayScreen, PiecesAreCentredOnTheirSlotFiveBarsSmaller) {
    struct Case {
        const char* what;
        int shape;
        float scale, dx, dy;
    } cases[] = {
        {"single cell", 0, 0.5f, 0, 0},
        {"lying domino: half a scaled cell right", 1, 0.5f, 26.75f, 0},
        {"lying four-bar", 14, 0.5f, 26.75f, 0},
        {"lying five-bar", 30, 0.4f, 0, 0},
        {"standing five-bar", 29, 0.4f, 0, -0.5f * 0.4f * 4 * 107},
        {"3 x 3 square", 24, 0.5f, 0, -53.5f},
        {"2 x 2 square", 9, 0.5f, 26.75f, -26.75f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (int slot = 0; slot < 3; ++slot) {
            s->flushPreblock(slot, c.shape);
            h.advance(0.35f);
            const Block* b = s->trayBlocks()[slot];
            EXPECT_FLOAT_EQ(b->scale(), c.scale);
            const pf::Vec2 offset = b->worldPosition() - s->trayAnchors()[slot];
            EXPECT_NEAR(offset.x, c.dx, 1e-3);
            EXPECT_NEAR(offset.y, c.dy, 1e-3);
            EXPECT_EQ(b->homePosition, b->position());
            EXPECT_EQ(b->name(), "preBlock" + std::to_string(slot));
            EXPECT_FALSE(s->trayPreviews()[slot]->isVisible());
            EXPECT_FALSE(s->trayGhosts()[slot]->isVisible());
        }
    }
}

TEST_F(PlayScreen, PiecesThatFitNowhereAreGrayedAndUngrayedWhenAClearMakesRoom) {
    // Rows 0..4 hold no 3 x 3 space and no column of five; rows 5..7 lack their last cell.
    setBoard(
        {"11.11.11", "1.11.11.", ".11.11.1", "11.11.11", "1.11.11.", "1111111.", "1111111.", "1111111."});
    setTray(3, 24, 29); // standing three-bar, 3 x 3 square, standing five-bar
    s->checkPreBlock();
    EXPECT_FALSE(s->trayBlocks()[0]->gray);
    EXPECT_TRUE(s->trayBlocks()[1]->gray);
    EXPECT_TRUE(s->trayBlocks()[2]->gray);
    EXPECT_EQ(s->trayBlocks()[1]->cells[2][1]->picture->color(), Block::GRAY_TINT);

    // The three-bar fills column 7 of rows 5..7: they clear, and the square fits there.
    dragTo(0, 7, 7);
    EXPECT_TRUE(s->trayBlocks()[1]->gray) << "graying waits for the check after the drop";
    h.advance(0.8f);
    EXPECT_FALSE(s->trayBlocks()[1]->gray);
    EXPECT_EQ(s->trayBlocks()[1]->cells[2][1]->picture->color(), pf::Color3B::white());
    EXPECT_TRUE(s->trayBlocks()[2]->gray) << "the five-bar still has no column of five";
    EXPECT_EQ(s->playState(), rules::PLAYING);

    // A drop that clears nothing grays at once: the single cell cuts the only column of five.
    setBoard(
        {"........", "........", "........", ".1111111", "........", ".1111111", "........", "........"});
    setTray(0, 29, EMPTY);
    s->checkPreBlock();
    EXPECT_FALSE(s->trayBlocks()[1]->gray);
    dragTo(0, 4, 0);
    EXPECT_TRUE(s->trayBlocks()[1]->gray);
}

TEST_F(PlayScreen, NoPieceFittingEndsTheGameAfterTheLastRelease) {
    setBoard(
        {"11.11.11", "1.11.11.", ".11.11.1", "11.11.11", "1.11.11.", ".11.11.1", "11.11.11", "1.11.1.1"});
    setTray(0, 24, 30);
    dragTo(0, 7, 6); // the single cell fits; nothing else does
    h.advance(0.7f);
    EXPECT_EQ(s->playState(), rules::PLAYING) << "the test runs 0.76 s after a drop";
    h.advance(0.1f);
    EXPECT_EQ(s->playState(), rules::GAME_OVER);
    EXPECT_TRUE(s->trayBlocks()[1]->gray);
    EXPECT_TRUE(s->trayBlocks()[2]->gray);
    h.down(*PlayScreenProbe(*s).slotWorldPosition(1));
    EXPECT_EQ(s->holdBlock(), nullptr) << "no touches once the game is over";
}

TEST_F(PlayScreen, ReviveDealsThreeDifferentShapesThatAllFit) {
    const std::vector<std::vector<std::string>> boards = {
        {},
        {"1111111.", "111111..", "11111...", "1111....", "111.....", "11......", "1.......", "........"},
        {"11.11.11", "1.11.11.", ".11.11.1", "11....11", "1.....1.", ".11..1.1", "11.11.11", "1.11.11."},
    };
    for (std::size_t i = 0; i < boards.size(); ++i) {
        // Enough seeds that some draw a repeated shape before the deal is complete.
        for (std::uint32_t seed = 1; seed <= 100; ++seed) {
            SCOPED_TRACE(testing::Message() << "board " << i << " seed " << seed);
            setBoard(boards[i]);
            pf::Random::seed(seed);
            s->refreshCanEliminateBlocks();
            const std::set<int> shapes = dealtShapes();
            for (int slot = 0; slot < 3; ++slot) {
                ASSERT_NE(s->trayBlocks()[slot], nullptr);
                EXPECT_TRUE(piece_fit::anywhere(s->model().bits(), s->trayBlocks()[slot]));
                EXPECT_FALSE(s->trayBlocks()[slot]->gray);
                EXPECT_FALSE(s->trayGhosts()[slot]->isVisible());
            }
            EXPECT_EQ(shapes.size(), 3u);
            EXPECT_TRUE(PlaySceneTestAccess::hintBlocked(*s));
        }
    }
}

// When fewer than three shapes fit, the deal still ends: the slots repeat a fitting shape; with no
// room at all, any three shapes (the game-over test then ends the game as before the revive).
TEST_F(PlayScreen, ReviveDealEndsWhenFewerThanThreeShapesFit) {
    struct Case {
        const char* what;
        std::vector<std::string> board; // set cell by cell: full rows stay, as a saved game could leave them
        std::set<int> dealt;            // the shapes the three slots show between them; empty: three any
    } cases[] = {
        {"isolated single cells",
         {"1.111111", "11111.11", "11111111", "111.1111", "11111111", "1.111111", "11111111", "1111111."},
         {0}},
        {"room for one lying domino besides",
         {"1..11111", "11111111", "11111111", "1111.111", "11111111", "11111111", "11111111", "11111111"},
         {0, 1}},
        {"a full board", std::vector<std::string>(8, "11111111"), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::uint32_t seed = 1; seed <= 20; ++seed) {
            setBoard(c.board);
            pf::Random::seed(seed);
            s->refreshCanEliminateBlocks();
            const std::set<int> shapes = dealtShapes();
            if (c.dealt.empty())
                EXPECT_EQ(shapes.size(), 3u);
            else
                EXPECT_EQ(shapes, c.dealt) << "seed " << seed;
        }
    }
}
