// The score's panels on their own, on a bare board layer: one panel per clearing turn with its
// numbers, and the new best's flight to its badge.

#include "board/mode_profile.hpp"
#include "board/score_panels.hpp"
#include "board/timer_keys.hpp"
#include "part_fixture.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"

namespace {

// Builds the panels on a bare layer and holder under the fixture's scene. The base SetUp runs
// first because the nodes are added to its scene, and the closing hide lets each test start with
// no panel showing.
class Panels : public board_test::PartOnABareScene {
protected:
    void SetUp() override {
        PartOnABareScene::SetUp();
        scene->addChild(layer);
        scene->addChild(holder);
        holder->setContentSize({100, 40});
        const ModeProfile& mode = ModeProfile::classic();
        panels.build(layer.get(), holder.get(), mode.newBestLayout, mode.newBestBadgeLayout);
        panels.hide();
    }
    static std::string text(const ui::Panel& p, const char* name) {
        auto* label = dynamic_cast<pf::Label*>(pf::findNode(p.node, name));
        return label ? label->text() : "<none>";
    }

    pf::NodePtr layer = pf::Node::create(), holder = pf::Node::create();
    ScorePanels panels;
};

TEST_F(Panels, EachClearingTurnShowsItsOwnPanelWithItsNumbers) {
    struct Case {
        const char* what;
        rules::TurnScore turn;
        int lines;
        // A reference into the fixture's own panels, so the loop can tell the expected panel from
        // the other two by address.
        const ui::Panel& shown;
    } cases[] = {
        {"one line", rules::scoreTurn(0, 0, 3, 1), 1, panels.points()},
        {"two lines", rules::scoreTurn(0, 0, 3, 2), 2, panels.praise()},
        {"a combo", rules::scoreTurn(0, 2, 3, 1), 1, panels.combo()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        panels.hide();
        panels.showTurn(c.turn, c.lines);
        for (const ui::Panel* p : {&panels.points(), &panels.praise(), &panels.combo()})
            EXPECT_EQ(p->shown(), p == &c.shown);
    }
    // The texts are read after the loop, when later turns have hidden the earlier panels: hiding
    // leaves the label text in place. The numbers are 3 + 10 = 13 and 3 + 30 = 33; the combo of 2
    // shows as x2 and adds no points.
    EXPECT_EQ(text(panels.points(), "lb_score"), "+13");
    EXPECT_EQ(text(panels.praise(), "BitmapFontLabel"), "+33");
    EXPECT_EQ(text(panels.combo(), "BitmapFontLabel_1"), "x2");
    EXPECT_EQ(text(panels.combo(), "BitmapFontLabel_2"), "+13");

    panels.hide();
    panels.showTurn(rules::scoreTurn(0, 0, 3, 0), 0);
    for (const ui::Panel* p : {&panels.points(), &panels.praise(), &panels.combo()})
        EXPECT_FALSE(p->shown()) << "a turn without lines shows none";
}

TEST_F(Panels, TheNewBestFliesToItsBadgeWhichShowsTheBest) {
    panels.showNewBest(*scene, [] { return 820; });
    EXPECT_TRUE(panels.shownNewBest());
    EXPECT_TRUE(panels.newBest().shown());
    // The flight is timed by the scene passed in, in two steps: by 1.5 s the badge timer is
    // pending with the badge still hidden, and by 2.05 s the badge is up with the callback's 820.
    EXPECT_TRUE(scene->isScheduled(timers::NEW_BEST_FLY));
    h.advance(1.5f);
    EXPECT_TRUE(scene->isScheduled(timers::NEW_BEST_BADGE));
    EXPECT_FALSE(panels.badge().shown());
    h.advance(0.55f);
    EXPECT_TRUE(panels.badge().shown());
    EXPECT_EQ(text(panels.badge(), "BitmapFontLabel"), "820");
}

} // namespace
