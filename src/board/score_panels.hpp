#pragma once
// The score's effects over the board: the panel of a clearing turn (the points of one line, the
// praise of two or more, the combo), and the new-best popup that, once a game, flies to its small
// badge beside the best score.

#include "board/panel.hpp"
#include "board/rules/scoring.hpp"

#include <functional>
#include <string>

class ScorePanels {
public:
    // The four panels onto the board layer, centred; the badge into `badgeHolder` ("Node_s").
    void build(pf::Node* boardLayer, pf::Node* badgeHolder, const std::string& newBestLayout,
               const std::string& badgeLayout);
    // Centres them on the visible area (again after a resize).
    void place();
    // Each showing of the screen: every one hidden and resting on frame 0.
    void hide();
    // The panel of a clearing turn of `lines` (nothing for a turn without one).
    void showTurn(const rules::TurnScore& turn, int lines);
    // The new-best popup; 1.5 s later it flies to the badge, which shows `best()` 0.5 s after
    // that. The timers run on `clock` (the screen).
    void showNewBest(pf::Node& clock, std::function<int()> best);
    bool shownNewBest() const { return shownNewBest_; }
    void setShownNewBest(bool shown) { shownNewBest_ = shown; }

    const ui::Panel& praise() const { return praise_; }
    const ui::Panel& points() const { return points_; }
    const ui::Panel& combo() const { return combo_; }
    const ui::Panel& newBest() const { return newBest_; }
    const ui::Panel& badge() const { return badge_; }

private:
    ui::Panel praise_, points_, combo_, newBest_, badge_;
    pf::Node* badgeHolder_ = nullptr;
    bool shownNewBest_ = false;
};
