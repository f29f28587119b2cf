// What a clearing turn shows, plays and shakes, as the running screen shows it: the praise picture
// for each line count, the score counter's wait and roll, the new-best popup and when it is not
// shown, the clear sound, the vibration, the shake's strength, and the combo across a restart.

#include "platform/base/kvstore.hpp"
#include "platform/scene/find_node.hpp"
#include "play_screen_fixture.hpp"
#include "screen_reading.hpp"

#include <cmath>
#include <cstdlib>
#include <optional>

using namespace board_test;

namespace {

constexpr const char* CLEAR_SOUND = "res/sound/streak_1.mp3";
constexpr const char* NEW_BEST_SOUND = "res/sound/highscore.mp3";

// Rows 8 - lines .. 7 full but for column 7: a standing bar of `lines` cells there clears them.
std::vector<std::string> rowsOpenAtTheRight(int lines) {
    std::vector<std::string> rows(8, "........");
    for (int r = 8 - lines; r < 8; ++r)
        rows[r] = "1111111.";
    return rows;
}

std::string labelIn(pf::Node* panel, const std::string& name) {
    auto* label = dynamic_cast<pf::Label*>(pf::findNode(panel, name));
    return label ? label->text() : "<no label " + name + ">";
}

} // namespace

TEST_F(PlayScreen, PraisePictureNamesTheLineCount) {
    const std::vector<std::string> nineLines = {".....111", ".....111", ".....111", ".....111",
                                                ".....111", "11111...", "11111...", "11111..."};
    struct Case {
        int lines;
        std::vector<std::string> board;
        int shape, row, col;
        const char* picture;
    } cases[] = {
        {2, rowsOpenAtTheRight(2), 2, 7, 7, "pan_soc_txt_good.png"},
        {3, rowsOpenAtTheRight(3), 3, 7, 7, "pan_soc_txt_great.png"},
        {4, rowsOpenAtTheRight(4), 19, 7, 7, "pan_soc_txt_excellent.png"},
        {5, rowsOpenAtTheRight(5), 29, 7, 7, "pan_soc_txt_unbelievable.png"},
        {6, nineLines, 24, 7, 6, "pan_soc_txt_amazing.png"}, // three rows and three columns
    };
    auto* word = dynamic_cast<pf::Sprite*>(pf::findNode(s, "pan_soc_txt_good"));
    ASSERT_NE(word, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        setBoard(c.board);
        setTray(0, c.shape, EMPTY);
        dragTo(0, 0, 0); // a turn without lines first: the praise shows only off a combo
        dragTo(1, c.row, c.col);
        EXPECT_EQ(word->frameName(), c.picture);
        EXPECT_EQ(dumpOf(s)["board"][7][7].IsNull(), true) << "the lines were cleared";
        h.advance(1.0f);
    }
}

// The counter waits 0.9 s for the panel, then rolls from the old score to the new one in 0.3 s.
TEST_F(PlayScreen, ScoreCounterWaitsForThePanelThenRollsUp) {
    setBoard(
        {".....111", ".....111", ".....111", ".....111", ".....111", "11111...", "11111...", "11111..."});
    setTray(24, EMPTY, EMPTY);
    ASSERT_EQ(shownScore(s), "0");
    dragTo(0, 7, 6); // 9 cells and six lines: 219 points
    ASSERT_EQ(dumpOf(s)["score"].GetInt(), 219);
    std::optional<float> moved, arrived;
    for (int f = 1; f <= 90; ++f) {
        h.frame();
        const float t = f * testing_support::FRAME;
        const std::string shown = shownScore(s);
        if (!moved && shown != "0") moved = t;
        if (!arrived && shown == "219") arrived = t;
        if (moved && !arrived) {
            const int value = std::stoi(shown);
            EXPECT_GT(value, 0);
            EXPECT_LT(value, 219);
        }
    }
    ASSERT_TRUE(moved && arrived);
    EXPECT_GE(*moved, 0.9f - 1e-4f);
    EXPECT_LE(*moved, 0.9f + 0.05f + 2 * testing_support::FRAME); // the first tick of the roll
    EXPECT_NEAR(*arrived - *moved, 0.3f - 0.05f, 0.05f + 2 * testing_support::FRAME);
}

TEST_F(PlayScreen, NewBestPopupOnlyFromTheSecondGameOutsideTheTutorialOncePerGame) {
    struct Case {
        const char* what;
        int gamesStarted;
        bool tutorial, shownBefore, popup;
    } cases[] = {
        {"the first game", 1, false, false, false},
        {"in the tutorial", 2, true, false, false},
        {"already shown in this game", 2, false, true, false},
        {"the second game", 2, false, false, true},
    };
    auto& store = pf::KeyValueStore::instance();
    pf::Node* popup = gameRoot(s)->getChildByName("ani_new_best");
    pf::Node* badge = pf::findNode(s, "Node_s")->getChildByName("ani_new_best_s");
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(badge, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store.setInt("coin", 0);
        store.setInt("recordCoin", 5);
        store.setInt("gameLevel11", c.gamesStarted);
        store.setBool("isShowNewBest", c.shownBefore);
        s->initWithLevel(1);
        s->setNoviceGuide(c.tutorial);
        // The tutorial takes only the middle piece, onto (5, 3) in its first step.
        if (c.tutorial)
            setBoard({"", "", "", "", "", "111.1111"});
        else
            setBoard({"1111111."});
        setTray(0, 0, 0);
        popup->setVisible(false);
        badge->setVisible(false);
        const int sounds = timesPlayed(NEW_BEST_SOUND);

        if (c.tutorial)
            dragTo(1, 5, 3);
        else
            dragTo(0, 0, 7); // 11 points: past the best of 5
        EXPECT_EQ(dumpOf(s)["bestScore"].GetInt(), 11);
        EXPECT_EQ(popup->isVisible(), c.popup);
        EXPECT_EQ(timesPlayed(NEW_BEST_SOUND) - sounds, c.popup ? 1 : 0);
        if (c.popup) {
            EXPECT_FLOAT_EQ(popup->scale(), 1);
            EXPECT_TRUE(store.getBool("isShowNewBest"));
            h.advance(1.45f);
            EXPECT_FLOAT_EQ(popup->scale(), 1) << "held for 1.5 s";
            h.advance(0.3f);
            EXPECT_GT(popup->scale(), 0);
            EXPECT_LT(popup->scale(), 1) << "shrinking towards the best-score display";
            EXPECT_FALSE(badge->isVisible());
            h.advance(0.35f); // 2.1 s
            EXPECT_FLOAT_EQ(popup->scale(), 0);
            EXPECT_TRUE(badge->isVisible());
            EXPECT_EQ(labelIn(badge, "BitmapFontLabel"), "11");
        }
        h.advance(3.0f);
        s->setNoviceGuide(false);
    }
}

// Every clearing turn plays the clear sound and vibrates once; two lines or more also shake the
// screen, never further than 12 points times the elapsed fraction of its 0.3 s.
TEST_F(PlayScreen, ClearsSoundVibrateAndShakeByTheirLines) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int shape, row, col;
        bool clears, shakes;
    } cases[] = {
        {"one line", rowsOpenAtTheRight(1), 0, 7, 7, true, false},
        {"two lines on a combo", rowsOpenAtTheRight(2), 2, 7, 7, true, true},
        {"one line on a combo", rowsOpenAtTheRight(1), 0, 7, 7, true, false},
        {"no line", {"1111.11."}, 0, 0, 7, false, false},
        {"two lines", rowsOpenAtTheRight(2), 2, 7, 7, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setBoard(c.board);
        setTray(c.shape, 0, 0);
        const int sounds = timesPlayed(CLEAR_SOUND), shakes = vibrations(h);
        std::srand(1);
        dragTo(0, c.row, c.col);
        EXPECT_EQ(timesPlayed(CLEAR_SOUND) - sounds, c.clears ? 1 : 0);
        EXPECT_EQ(vibrations(h) - shakes, c.clears ? 1 : 0);
        float furthest = 0; // the largest offset over its bound's growth: the strength it shook with
        for (int f = 1; f <= 24; ++f) {
            h.frame();
            const pf::Vec2 off = s->position();
            const float grown = std::min(1.0f, f * testing_support::FRAME / 0.3f);
            EXPECT_LE(std::fabs(off.x), 12 * grown + 1e-3f) << "frame " << f;
            EXPECT_LE(std::fabs(off.y), 12 * grown + 1e-3f) << "frame " << f;
            furthest = std::max({furthest, std::fabs(off.x) / grown, std::fabs(off.y) / grown});
        }
        if (c.shakes)
            EXPECT_GT(furthest, 9.0f) << "offsets drawn up to 12 come close to it";
        else
            EXPECT_EQ(furthest, 0.0f);
        EXPECT_EQ(s->position(), pf::Vec2(0, 0));
        h.advance(1.0f);
    }
}

// Each shake remembers where it found the screen: one started while another has the screen
// displaced must not make that displacement the place it returns to.
TEST_F(PlayScreen, AShakeStartedDuringAnotherStillLeavesTheScreenInPlace) {
    setBoard({"1111111.", "1111111.", "1111111.", "1111111."});
    setTray(2, 2, EMPTY); // standing dominoes: rows 0 and 1, then rows 2 and 3
    std::srand(3);
    dragTo(0, 1, 7);
    for (int f = 0; f < 18 && s->position() == pf::Vec2(0, 0); ++f)
        h.frame();
    ASSERT_NE(s->position(), pf::Vec2(0, 0)) << "the first shake never moved the screen";
    dragTo(1, 3, 7);
    ASSERT_TRUE(dumpOf(s)["board"][3][0].IsNull()) << "the second drop cleared its two lines";
    h.advance(0.6f);
    EXPECT_EQ(s->position(), pf::Vec2(0, 0));
}

// The combo outlives a restart on the same screen: the first clear of the next game continues it.
TEST_F(PlayScreen, RestartKeepsTheCombo) {
    setBoard(rowsOpenAtTheRight(1));
    setTray(0, 0, 0);
    dragTo(0, 7, 7);
    ASSERT_EQ(dumpOf(s)["combo"].GetInt(), 1);
    h.advance(1.0f);
    s->initWithLevel(1);
    h.advance(0.5f);
    EXPECT_EQ(dumpOf(s)["combo"].GetInt(), 1);
    setBoard(rowsOpenAtTheRight(1));
    setTray(0, 0, 0);
    dragTo(0, 7, 7);
    EXPECT_EQ(dumpOf(s)["combo"].GetInt(), 2);
    EXPECT_EQ(labelIn(gameRoot(s)->getChildByName("ani_pan_comb"), "BitmapFontLabel_1"), "x1");
}

namespace {

// Where a node shows something, in world space: a label's text as drawn (centred in its box, at
// the box's scale), a picture's whole box.
pf::Rect drawnBox(const pf::Node& node) {
    const pf::Rect box = node.worldBoundingBox();
    const auto* label = dynamic_cast<const pf::Label*>(&node);
    if (!label || !label->texture() || node.contentSize().width <= 0 || node.contentSize().height <= 0)
        return box;
    const float w = float(label->texture()->width) * box.size.width / node.contentSize().width;
    const float h = float(label->texture()->height) * box.size.height / node.contentSize().height;
    return {box.midX() - w / 2, box.midY() - h / 2, w, h};
}

} // namespace

// A praise, then at once a combo: each frame of the words' animations, nothing one drop shows
// lies over anything else shown, the earlier drop's panel included, with the longest numbers a
// drop can score (six lines and nine cells: "+219").
TEST_F(PlayScreen, PraiseComboAndPointsNeverOverlap) {
    const char* words[][2] = {{"ani_pan_good", "pan_soc_txt_good"},  {"ani_pan_good", "BitmapFontLabel"},
                              {"ani_pan_comb", "comb_word"},         {"ani_pan_comb", "BitmapFontLabel_1"},
                              {"ani_pan_comb", "BitmapFontLabel_2"}, {"ani_score", "lb_score"}};
    std::vector<const pf::Node*> shown;
    for (const auto& [panel, name] : words) {
        pf::Node* holder = gameRoot(s)->getChildByName(panel);
        ASSERT_NE(holder, nullptr) << panel;
        const pf::Node* node = pf::findNode(holder, name);
        ASSERT_NE(node, nullptr) << panel << " " << name;
        shown.push_back(node);
    }
    auto expectApart = [&](const char* when) {
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                const pf::Node *a = shown[i], *b = shown[j];
                if (!a->isVisibleInTree() || !b->isVisibleInTree() || !a->opacity() || !b->opacity())
                    continue;
                EXPECT_FALSE(drawnBox(*a).intersects(drawnBox(*b)))
                    << when << ": " << a->name() << " over " << b->name();
            }
    };
    struct Drop {
        int shape, row, col;
    };
    const std::vector<std::string> nineLines = {".....111", ".....111", ".....111", ".....111",
                                                ".....111", "11111...", "11111...", "11111..."};
    struct Case {
        const char* what;
        std::vector<std::string> board;
        std::vector<Drop> drops; // one after the other, at once
    } cases[] = {
        {"a praise, then a combo",
         {"1111111.", "", "", "", "", "", "1111111.", "1111111."},
         {{2, 7, 7}, {0, 0, 7}}},
        {"points, then a combo of three lines",
         {"1111111.", "", "", "", "", "11111...", "11111...", "11111..."},
         {{0, 0, 7}, {24, 7, 6}}},
        {"six lines and nine cells", nineLines, {{24, 7, 6}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setBoard(c.board);
        setTray(0, c.drops[0].shape, c.drops.size() > 1 ? c.drops[1].shape : EMPTY);
        dragTo(0, 3, 0); // a turn without lines: no combo carried in
        h.advance(1.5f);
        for (std::size_t d = 0; d < c.drops.size(); ++d)
            dragTo(int(d) + 1, c.drops[d].row, c.drops[d].col);
        for (int f = 0; f < 80; ++f) {
            expectApart(("frame " + std::to_string(f)).c_str());
            h.frame();
        }
        h.advance(1.0f);
    }
}
