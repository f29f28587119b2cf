// Which deals the tray shows and where a piece sits in its slot.

#include "board/rules/tray_rules.hpp"

#include <gtest/gtest.h>

using namespace rules;

TEST(TrayRules, DealsWithTwoBigSquaresOrThreeEqualShapesAreNotShown) {
    // The position of the two big squares does not matter, so each pairing is listed. One big
    // square is fine, and so are two equal shapes of another kind, as in 7, 7, 8.
    struct Case {
        int a, b, c;
        bool shown;
    } cases[] = {{24, 24, 3, false}, {3, 24, 24, false}, {24, 5, 24, false}, {24, 24, 24, false},
                 {7, 7, 7, false},   {24, 1, 2, true},   {7, 7, 8, true},    {0, 1, 0, true}};
    for (const auto& c : cases)
        EXPECT_EQ(isDealShown(c.a, c.b, c.c), c.shown) << c.a << " " << c.b << " " << c.c;
}

TEST(TrayRules, FiveBarsShrinkAndEvenWidthsMoveRight) {
    struct Case {
        const char* what;
        int columns, rows;
        // Offsets use the scaled cell: 107 * 0.5 = 53.5. An even width moves right by half of
        // that, 26.75. Height moves the piece down by half a cell for each row beyond the first,
        // so five rows at 0.4 give 4 * 21.4.
        float scale, dx, dy;
    } cases[] = {
        {"single cell", 1, 1, 0.5f, 0, 0},       {"lying domino", 2, 1, 0.5f, 26.75f, 0},
        {"lying five-bar", 5, 1, 0.4f, 0, 0},    {"standing five-bar", 1, 5, 0.4f, 0, -4 * 21.4f},
        {"3 x 3 square", 3, 3, 0.5f, 0, -53.5f}, {"lying four-bar", 4, 1, 0.5f, 26.75f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TrayPose p = trayPose(c.columns, c.rows, 107.0f);
        EXPECT_FLOAT_EQ(p.scale, c.scale);
        EXPECT_FLOAT_EQ(p.dx, c.dx);
        EXPECT_FLOAT_EQ(p.dy, c.dy);
    }
}
