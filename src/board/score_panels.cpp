/*
 * Attaches four score panels to the board layer and a badge to its holder, then fills and replays
 * them as the game scores. `build` stores the panels that the other methods work on, and `hide`
 * puts them back to rest. `showTurn` takes a scored turn, writes its numbers into one of three
 * panels and plays that one. `showNewBest` is a chain of two timers on the caller's node: popup,
 * flight to the holder, badge.
 */
#include "board/score_panels.hpp"

#include "board/timer_keys.hpp"
#include "board/tunables.hpp"
#include "effects/sound_manager.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"
#include "platform/scene/sprite.hpp"

namespace {

// `showTurn` indexes this with `rules::praiseIndex(lines)` and no bounds check, so the order and
// number of pictures must match what that function returns.
constexpr const char* PRAISE_PICTURES[] = {"pan_soc_txt_good.png", "pan_soc_txt_great.png",
                                           "pan_soc_txt_excellent.png", "pan_soc_txt_unbelievable.png",
                                           "pan_soc_txt_amazing.png"};

// "+33", "x2". Appended rather than concatenated: GCC 12 warns falsely on "x" + to_string at -O3.
std::string withSign(char sign, int value) {
    std::string text(1, sign);
    text += std::to_string(value);
    return text;
}

// A null node or one that is not a label fails the cast and is skipped, so a layout without the
// label shows its panel with the text unchanged.
void setText(pf::Node* label, const std::string& text) {
    if (auto* l = dynamic_cast<pf::Label*>(label)) l->setText(text);
}

} // namespace

void ScorePanels::build(pf::Node* boardLayer, pf::Node* badgeHolder, const std::string& newBestLayout,
                        const std::string& badgeLayout) {
    praise_ = ui::attachPanel(boardLayer, "res/csb/ani_pan_good.csb", tunables::PANEL_Z, {});
    points_ = ui::attachPanel(boardLayer, "res/csb/ani_score.csb", tunables::PANEL_Z, {});
    combo_ = ui::attachPanel(boardLayer, "res/csb/ani_pan_comb.csb", tunables::PANEL_Z, {});
    newBest_ = ui::attachPanel(boardLayer, newBestLayout, tunables::PANEL_Z, {});
    place();
    badgeHolder_ = badgeHolder;
    // Without a holder no badge is attached, and `showNewBest` later skips the flight.
    if (!badgeHolder) return;
    const pf::Size holder = badgeHolder->contentSize();
    badge_ =
        ui::attachPanel(badgeHolder, badgeLayout, tunables::BADGE_Z, {holder.width / 2, holder.height / 2});
    // The badge is hidden again when its "in" ends. The callback is bound once, to this timeline,
    // and holds the node itself rather than the panel.
    if (badge_.timeline) {
        pf::Node* badge = badge_.node;
        badge_.timeline->setAnimationEndCallback("in", [badge] { badge->setVisible(false); });
    }
}

void ScorePanels::place() {
    for (ui::Panel* p : {&praise_, &points_, &combo_, &newBest_})
        centrePanel(*p);
}

// `shownNewBest_` is left alone, so hiding the panels does not by itself allow a second popup.
void ScorePanels::hide() {
    for (ui::Panel* p : {&newBest_, &badge_, &points_, &praise_, &combo_}) {
        if (!p->node) continue;
        p->node->setVisible(false);
        if (p->timeline) p->timeline->gotoFrameAndPlay(0, 0, false);
    }
}

void ScorePanels::showTurn(const rules::TurnScore& turn, int lines) {
    // The new-best popup is not among the panels put away here, so a clearing turn does not cut it
    // short.
    const std::string points = withSign('+', turn.points);
    // A drop's panel takes the place of one an earlier drop left rising: one drop's words at a time.
    if (turn.panel != rules::TurnPanel::None)
        for (ui::Panel* earlier : {&combo_, &points_, &praise_})
            if (earlier->node) earlier->node->setVisible(false);
    switch (turn.panel) {
    case rules::TurnPanel::Combo:
        setText(pf::findNode(combo_.node, "BitmapFontLabel_1"), withSign('x', turn.comboShown));
        setText(pf::findNode(combo_.node, "BitmapFontLabel_2"), points);
        centrePanel(combo_);
        showPanel(combo_);
        break;
    case rules::TurnPanel::Score:
        setText(pf::findNode(points_.node, "lb_score"), points);
        centrePanel(points_);
        showPanel(points_);
        break;
    case rules::TurnPanel::Praise:
        // The node keeps the name "pan_soc_txt_good" whichever picture it carries, so the lookup
        // works again after the frame was swapped.
        if (auto* word = dynamic_cast<pf::Sprite*>(pf::findNode(praise_.node, "pan_soc_txt_good")))
            word->setSpriteFrame(PRAISE_PICTURES[rules::praiseIndex(lines)]);
        setText(pf::findNode(praise_.node, "BitmapFontLabel"), points);
        centrePanel(praise_);
        showPanel(praise_);
        break;
    case rules::TurnPanel::None:
        break;
    }
}

void ScorePanels::showNewBest(pf::Node& clock, std::function<int()> best) {
    if (newBest_.node) {
        centrePanel(newBest_);
        // An earlier flight ended at scale 0 beside the badge, so both position and scale are
        // restored before the popup plays.
        newBest_.node->setScale(1);
        SoundManager::getInstance().playEffect("res/sound/highscore.mp3");
        showPanel(newBest_);
    }
    shownNewBest_ = true;
    pf::Node* on = &clock;
    // The callbacks hold plain pointers to this object and to the clock, so both must still be
    // alive when a timer fires.
    clock.scheduleOnce(
        [this, on, best = std::move(best)] {
            if (newBest_.node && badgeHolder_) {
                const pf::Vec2 s = badgeHolder_->worldPosition();
                const pf::Vec2 to =
                    newBest_.node->parent()->convertToNodeSpace({s.x - tunables::NEW_BEST_AIM_LEFT_PX, s.y});
                newBest_.node->runAction(pf::spawn(pf::scaleTo(tunables::NEW_BEST_FLY_S, 0),
                                                   pf::moveTo(tunables::NEW_BEST_FLY_S, to)));
            }
            // Started together with the flight, so the badge delay counts from the flight's start,
            // not its end. `best` is called only when the badge appears: a best of 120 at the
            // popup that has grown to 150 by then shows as 150.
            on->scheduleOnce(
                [this, best] {
                    if (!badge_.node) return;
                    showPanel(badge_);
                    setText(pf::findNode(badge_.node, "BitmapFontLabel"), std::to_string(best()));
                },
                tunables::BADGE_DELAY_S, timers::NEW_BEST_BADGE);
        },
        tunables::NEW_BEST_HOLD_S, timers::NEW_BEST_FLY);
}
