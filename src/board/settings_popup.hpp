#pragma once
// The settings popup of a play screen: its panel, whether it is leaving, and its switches
// (vibration, sound), home and the leaderboard, which it handles itself. Closing it and a new game
// from it are the screen's (they end the pause or restart the game); the pause is the turn's.
//
// It is shown by "in" and leaves by "out"; while it leaves, a second press of close or restart is
// refused, or an "in" over the "out" would cut the "out" short and with it the end that unlocks.

#include "board/panel.hpp"

#include <functional>
#include <string>

class SettingsPopup {
public:
    static constexpr const char* LAYOUT = "res/csb/popup_set.csb";

    // Loads the popup onto `parent` (visible as the layout has it) and binds its buttons; `music`
    // is what the sound switch starts again. Close and restart call the screen back.
    void build(pf::Node* parent, const std::string& music, std::function<void()> close,
               std::function<void()> restart);
    // Each showing of the screen: a fresh timeline, the switch icons as the sound manager has them.
    // A popup still leaving from the last visit (home pressed inside its "out") has lost that "out"
    // with its old timeline: it finishes leaving now, or it would refuse every press for good.
    void reset();

    void open() { showPanel(panel_); }
    void place() { centrePanel(panel_); }
    // Starts the "out"; hidden and unlocked when it ends.
    void leave();
    bool leaving() const { return leaving_; }
    const ui::Panel& panel() const { return panel_; }

private:
    void showSwitches();

    ui::Panel panel_;
    bool leaving_ = false;
    std::string music_;
};
