#pragma once
// The one way into the play screen's private state, for tests and benchmarks only: set up a
// position that touches alone would take many turns to reach. The game never includes this.

#include "board/play_scene.hpp"

struct PlaySceneTestAccess {
    static void setScore(PlayScene& s, int score) { s.scores_.setScore(score); }
    static void setCombo(PlayScene& s, int combo) { s.scores_.setCombo(combo); }
    static void setBestScore(PlayScene& s, int best) { s.scores_.setBest(best); }
    static void setNoviceGuide(PlayScene& s, bool on) { s.noviceGuide_ = on; }
    // A piece picked up as a touch would, without the lift.
    static bool hold(PlayScene& s, int slot) {
        if (!s.state_.hold(slot)) return false;
        s.turn_.on(rules::TurnEvent::Pick);
        return true;
    }
    static void release(PlayScene& s) {
        s.state_.release();
        s.turn_.on(rules::TurnEvent::Return);
        s.turn_.on(rules::TurnEvent::Rest);
    }
    static void removeCell(PlayScene& s, int row, int column) {
        if (UBlockPtr cell = s.state_.takeCell(row, column)) cell->removeFromParent();
    }
    // Back to a game in play after a game over.
    static void resume(PlayScene& s) { s.turn_.on(rules::TurnEvent::Start); }
};
