#pragma once
// The settings popup of a play screen: the pause button that opens it, its panel, whether it is
// leaving, and its switches (vibration, sound), home and the leaderboard, which it handles itself.
// What the pause and a new game from it do is the screen's (the turn pauses, the game restarts).
//
// It is shown by "in" and leaves by "out"; while it leaves, the pause button, close and restart are
// refused, or an "in" over the "out" would cut the "out" short and with it the end that unlocks.

#include "board/panel.hpp"

#include <functional>
#include <string>

class SettingsPopup {
public:
    static constexpr const char* LAYOUT = "res/csb/popup_set.csb";

    // What the screen answers; each may be left empty.
    struct Calls {
        std::function<bool()> mayOpen; // the screen's conditions on a pause (the turn, a tutorial)
        std::function<void()> opened;  // the pause begins
        std::function<void()> closed;  // the pause ends
        std::function<void()> restart; // a new game, before the popup leaves
    };
    // Loads the popup onto `parent` (visible as the layout has it) and binds its buttons and the
    // pause button of `parent`; `music` is what the sound switch starts again.
    void build(pf::Node* parent, const std::string& music, Calls calls);
    // Each showing of the screen: a fresh timeline, the switch icons as the sound manager has them.
    // A popup still leaving from the last visit (home pressed inside its "out") has lost that "out"
    // with its old timeline: it finishes leaving now, or it would refuse every press for good.
    void reset();

    // The pause button: the popup's "in" with the button sound; false, and nothing, while it is
    // leaving or when the screen refuses.
    bool open();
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
    Calls calls_;
};
