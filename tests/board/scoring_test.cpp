// Clearing and scoring on the real play screen, turn by turn through touches: points, combo,
// panels, shake, the stored score and best, the cap, and a crossing cell cleared once.

#include "board/rules/scoring.hpp"
#include "effects/shake_action.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"
#include "play_screen_fixture.hpp"

using namespace board_test;

namespace {

// Each test sets board, tray, score and combo by hand, plays turns as drags, then compares what
// the turn left in the game state, the key-value store and the scene nodes. Checks of the shake
// and the bursts depend on when the clock is advanced, since both last only a limited time. One
// helper returns a label's text, or a marker that names the missing label when the comparison
// fails; the other counts burst nodes on the board layer.
std::string labelText(pf::Node* panel, const std::string& name) {
    auto* label = dynamic_cast<pf::Label*>(pf::findNode(panel, name));
    return label ? label->text() : "<no label " + name + ">";
}

// Draw order 190 is the only thing that tells a burst from the layer's other children, so the
// count depends on that value staying theirs alone. Each comparison adds 0 or 1.
int bursts(pf::Node* layer) {
    int n = 0;
    for (const auto& child : layer->children())
        n += child->localZOrder() == 190;
    return n;
}

} // namespace

// Points are the placed cells plus a line bonus, 10 for one line and 30 for two: 1 + 10 = 11 for
// the gap, 3 + 30 = 33 for the corner. A running combo adds no points; it only changes which panel
// shows them.
TEST_F(PlayScreen, PointsPanelsAndComboOfOneTurn) {
    const std::vector<std::string> rowGap = {"1111111."}; // single cell at (0, 7): one line
    // A small corner at origin (7, 7) covers (6, 7), (7, 6), (7, 7): row 7 and column 7.
    const std::vector<std::string> crossing = {".......1", ".......1", ".......1", ".......1",
                                               ".......1", ".......1", "........", "111111.."};
    enum Panel { NONE, SCORE, PRAISE, COMBO };
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int shape, row, col;
        int scoreBefore, comboBefore;
        bool tutorial;
        int scoreAfter, comboAfter;
        Panel panel;
        // Their meaning depends on the panel: SCORE uses only the first, the points; COMBO has the
        // multiplier, then the points; PRAISE has the points, then the frame name of the word's
        // picture.
        std::string first, second; // the panel's texts
        bool shake;
    } cases[] = {
        {"one line", rowGap, 0, 0, 7, 0, 0, false, 11, 1, SCORE, "+11", "", false},
        {"one row and one column, no combo", crossing, 5, 7, 7, 100, 0, false, 133, 1, PRAISE, "+33",
         "pan_soc_txt_good.png", true},
        {"the same on a combo", crossing, 5, 7, 7, 100, 1, false, 133, 2, COMBO, "x1", "+33", true},
        {"one line on a combo past five shows five", rowGap, 0, 0, 7, 0, 6, false, 11, 6, COMBO, "x5", "+11",
         false},
        {"no line ends the combo", {"1111.11."}, 0, 0, 7, 40, 3, false, 41, 0, NONE, "", "", false},
        {"the cap", rowGap, 0, 0, 7, rules::kMaxScore - 9, 0, false, rules::kMaxScore, 1, SCORE, "+11", "",
         false},
        // The tutorial takes the middle slot's piece onto its target only: (5, 3) in its first step.
        {"in the tutorial",
         {"", "", "", "", "", "111.1111"},
         0,
         5,
         3,
         0,
         0,
         true,
         11,
         1,
         SCORE,
         "+11",
         "",
         false},
    };
    auto& store = pf::KeyValueStore::instance();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setBoard(c.board);
        const int slot = c.tutorial ? 1 : 0;
        // The slots not under test hold single cells, so the drop does not empty the tray.
        setTray(slot == 0 ? c.shape : 0, slot == 1 ? c.shape : 0, 0);
        PlaySceneTestAccess::setScore(*s, c.scoreBefore);
        PlaySceneTestAccess::setCombo(*s, c.comboBefore);
        PlaySceneTestAccess::setBestScore(*s, 50);
        store.setInt("recordCoin", 50);
        PlaySceneTestAccess::setNoviceGuide(*s, c.tutorial);
        // No case ends on a score of -1, so a key that still reads -1 was not written. The
        // tutorial case relies on this.
        store.setInt("coin", -1);
        // Hidden by hand, so a panel visible after the drag was shown by this turn and not by the
        // case before.
        for (auto* p : {&s->scorePanels().points(), &s->scorePanels().praise(), &s->scorePanels().combo()})
            p->node->setVisible(false);

        dragTo(slot, c.row, c.col);
        EXPECT_EQ(s->score(), c.scoreAfter);
        EXPECT_EQ(store.getInt("coin"), c.tutorial ? -1 : c.scoreAfter) << "stored as it changes";
        EXPECT_EQ(s->combo(), c.comboAfter);
        EXPECT_EQ(s->scorePanels().points().node->isVisible(), c.panel == SCORE);
        EXPECT_EQ(s->scorePanels().praise().node->isVisible(), c.panel == PRAISE);
        EXPECT_EQ(s->scorePanels().combo().node->isVisible(), c.panel == COMBO);
        if (c.panel == SCORE) {
            EXPECT_EQ(labelText(s->scorePanels().points().node, "lb_score"), c.first);
        }
        if (c.panel == COMBO) {
            EXPECT_EQ(labelText(s->scorePanels().combo().node, "BitmapFontLabel_1"), c.first);
            EXPECT_EQ(labelText(s->scorePanels().combo().node, "BitmapFontLabel_2"), c.second);
        }
        if (c.panel == PRAISE) {
            EXPECT_EQ(labelText(s->scorePanels().praise().node, "BitmapFontLabel"), c.first);
            auto* word =
                dynamic_cast<pf::Sprite*>(pf::findNode(s->scorePanels().praise().node, "pan_soc_txt_good"));
            ASSERT_NE(word, nullptr);
            EXPECT_EQ(word->frameName(), c.second);
        }
        EXPECT_EQ(s->getActionByTag(ShakeAction::TAG) != nullptr, c.shake);
        // The best follows the score in the tutorial too; the score key only outside it.
        EXPECT_EQ(s->scoreBoard().best(), std::max(50, c.scoreAfter));
        EXPECT_EQ(store.getInt("recordCoin"), s->scoreBoard().best());
        // Long enough for the shake to end, so the position below is the resting one. The second
        // look at the stored score catches a late write.
        h.advance(1.5f);
        EXPECT_EQ(store.getInt("coin"), c.tutorial ? -1 : c.scoreAfter);
        EXPECT_EQ(s->position(), pf::Vec2(0, 0)) << "the shake left the screen displaced";
        PlaySceneTestAccess::setNoviceGuide(*s, false);
    }
}

// The panel shows the combo less one. The first clear brings the combo to 1 and shows no combo
// panel, the second shows x1, the sixth x5; the seventh stays at x5 because the combo stops at 6.
TEST_F(PlayScreen, SevenClearingTurnsInARowCapTheComboShownAtFive) {
    PlaySceneTestAccess::setCombo(*s, 0);
    std::vector<std::string> shown;
    for (int turn = 0; turn < 7; ++turn) {
        setBoard({"1111111."});
        setTray(0, 0, 0);
        s->scorePanels().combo().node->setVisible(false);
        dragTo(0, 0, 7);
        shown.push_back(s->scorePanels().combo().node->isVisible()
                            ? labelText(s->scorePanels().combo().node, "BitmapFontLabel_1")
                            : "none");
        h.advance(1.0f);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"none", "x1", "x2", "x3", "x4", "x5", "x5"}));
    // Seven times the plain 11 points, since the combo multiplies nothing.
    EXPECT_EQ(s->score(), 7 * 11);
}

// A crossing cell counts towards both lines but bursts once. Row 3 and column 5 give 8 + 8 - 1 =
// 15 bursts; three rows and three columns give 24 + 24 - 9 = 39. The points are again placed cells
// plus bonus, here 30 for two lines and 210 for six.
TEST_F(PlayScreen, CellsAtCrossingsAreClearedOnceAndCountedInBothLines) {
    struct Case {
        const char* what;
        std::vector<std::string> board;
        int shape, row, col;
        int cleared, points;
        std::string praise;
    } cases[] = {
        {"row 3 and column 5",
         {".....2..", ".....2..", ".....2..", "44444.44", ".....2..", ".....2..", ".....2..", ".....2.."},
         0,
         3,
         5,
         15,
         1 + 30,
         "pan_soc_txt_good.png"},
        {"three rows and three columns through a 3 x 3 square",
         {".....111", ".....111", ".....111", ".....111", ".....111", "11111...", "11111...", "11111..."},
         24,
         7,
         6,
         39,
         9 + 210,
         "pan_soc_txt_amazing.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setBoard(c.board);
        setTray(c.shape, 0, 0);
        PlaySceneTestAccess::setScore(*s, 0);
        PlaySceneTestAccess::setCombo(*s, 0);
        const int before = bursts(s->boardLayer());
        dragTo(0, c.row, c.col);
        EXPECT_EQ(s->score(), c.points);
        // The points tell the two cases apart: 31 belongs to two lines, 219 to six.
        EXPECT_EQ(s->scoreBoard().lastLines(), c.points > 100 ? 6 : 2);
        EXPECT_EQ(boardRows(), std::vector<std::string>(8, "........"))
            << "cleared cells leave the board at once";
        // The node keeps this name whatever word it shows; only its frame changes, so the lookup
        // also works for "amazing".
        auto* word =
            dynamic_cast<pf::Sprite*>(pf::findNode(s->scorePanels().praise().node, "pan_soc_txt_good"));
        EXPECT_EQ(word->frameName(), c.praise);
        // The count has to fall after the last delayed clear and before the first burst is removed
        // at 0.9 s.
        h.advance(0.25f); // every delayed clear has fired
        EXPECT_EQ(bursts(s->boardLayer()) - before, c.cleared);
        // A burst started as late as 0.25 s is gone by 1.15 s; this advance reaches 1.25 s.
        h.advance(1.0f);
        EXPECT_EQ(bursts(s->boardLayer()), 0) << "bursts are removed after 0.9 s";
    }
}
