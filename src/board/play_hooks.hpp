#pragma once
// What differs between the modes' play screens as behaviour: the hooks a mode fills, each called
// by the shared screen at one moment. Their defaults are the plain game (no tutorial, no booster,
// no slide). Data that differs (keys, files, layouts, music) is the ModeProfile.

#include "platform/base/geometry.hpp"

#include <optional>

class PlayHooks {
public:
    virtual ~PlayHooks() = default;

protected:
    friend class PieceDrag; // the touch rows below are asked by the piece under the finger

    // ---- what a mode adds to the shared screen ----
    // Its own nodes, built between the board's part and the pause button (the classic screen's
    // rotate markers and buttons, its tutorial popup).
    virtual void buildModeUI() {}
    // Whether the pause button may open the settings now, beyond the shared conditions (the move
    // mode refuses while the board slides).
    virtual bool mayPause() const { return true; }
    // The end of a game reported to the host (the classic screen's failLevel).
    virtual void reportLevelFailed() {}
    // The play-again buttons give back the mode's boosters (the classic rotate stock).
    virtual void resetBoosters() {}
    // A rewarded ad closed that paid for something other than the revive (the classic rotation
    // refill); `reward` is the pendingReward it was shown for.
    virtual void grantReward(int /*reward*/, bool /*earned*/) {}

    // ---- the turn (rows of rules/turn.hpp that a mode fills) ----
    // The tutorial's gate on a pick.
    virtual bool mayPick(int /*slot*/) const { return true; }
    // After every drop, the tutorial's too (the move mode draws the next slide's direction).
    virtual void afterDrop() {}
    // Whether the board slides after this drop (the move mode's, once the tray is empty)...
    virtual bool shiftDue() const { return false; }
    // ...and the slide, once the turn has taken Shift.
    virtual void shiftBoard() {}
    // Whether the game-over check may run, beyond the shared gate (never in a tutorial): not in
    // the rotate mode, not while the board slides.
    virtual bool gameOverCheckAllowed() const { return true; }

    // ---- tutorial ----
    // The rectangle (world space) inside which the tutorial lets the held piece preview and drop;
    // nullopt: no restriction (no tutorial, or a step without a target).
    virtual std::optional<pf::Rect> guideTarget() const { return std::nullopt; }
    // After a placement while the tutorial runs (instead of the save): the mode advances its steps.
    virtual void afterGuidedDrop() {}
    // restart(): whether the first-game tutorial is due, and starting it (reads its first board).
    virtual bool tutorialDue() const { return false; }
    virtual void startTutorial() {}

    // ---- rotate mode (classic only) ----
    virtual bool rotateModeOn() const { return false; }
    // A tap (no drag) on the held piece in rotate mode: turn it.
    virtual void onRotateTap() {}
    // A piece was pressed (held unlifted), and the finger moved `d` while it is; the mode calls
    // the screen's liftPress when the press becomes a drag.
    virtual void onPressed() {}
    virtual void onPressMoved(pf::Vec2 /*d*/) {}
    // Every touch's end or cancel, first.
    virtual void onTouchOver() {}
    // The press became a drag (slot of the piece).
    virtual void onRotateDragStarted(int /*slot*/) {}
    // A drag that began as a press ended (before the drop or return steps).
    virtual void onRotateDragEnded() {}
    // A drop while rotate mode is on commits the rotations (before the sound and check()).
    virtual void commitRotations() {}

    // ---- lifecycle ----
    // restart(), before the keys are read: startLevel(level) in the classic mode only.
    virtual void onGameBegins() {}
    // restart(), after the start is chosen: refreshBtn() in the classic mode only.
    virtual void afterRestart() {}
    // A successful drop outside the tutorial: the new-player funnel (classic only).
    virtual void onDropFunnel() {}
};
