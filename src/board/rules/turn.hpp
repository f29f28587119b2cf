#pragma once
// The turn as one state machine. The touch handlers and the game-over check report events; a
// row of the table below moves the turn on, and an event no row takes is refused (the phase
// stays). What the screen does on each step sits in touch.cpp beside the event it reports.
//
//   from                 event     to          the screen
//   Idle, Checking       Pick      Holding     lifts the piece (the tutorial's gate decides first)
//   Idle, Checking       Press     Pressed     rotate mode: holds the piece unlifted, the long press
//                                              (0.5 s) starts
//   Pressed              Move      Pressed     the finger's movement is summed (a hook)
//   Pressed              Lift      Holding     the long press ran out or the sum passed 20 px: the
//                                              piece is lifted and dragged as usual
//   Pressed              Tap       Idle        released before that: the piece turns (a hook); no
//                                              refill and no check follow
//   Pressed              Return    Returned    a cancelled touch
//   Holding, Dragging    Move      Dragging    the piece follows the finger, the preview shows
//   Holding, Dragging    Drop      Dropped     cells onto the board, the slot empties (in the
//                                              tutorial only inside the step's target); rotate
//                                              mode commits its rotations (a hook)
//   Holding, Dragging    Return    Returned    the piece slides back (a miss, a release outside the
//                                              tutorial's target, or a cancelled touch)
//   Over                 Return    Over        a piece held when the game ended goes back
//   Returned             Rest      Idle        a cancelled touch ends the turn here
//   Dropped              Clear     Clearing    score, clear complete lines; the save 0.15 s later
//                                              (in the tutorial the mode's next step instead)
//   Clearing             Shift     Shifting    the move mode's board slide (hooks: shiftDue asks, the turn
//                                              takes it, then shiftBoard slides; classic skips)
//   Shifting             Check     Shifting    the release's check is scheduled; it is skipped while
//                                              the board slides (a hook)
//   Shifting             Pick      Holding     the move-mode tutorial's last tray, dealt while its
//                                              slide runs (a tutorial slide brings no refill)
//   Clearing, Shifting,  Refill    Refilling   a new tray when all three slots are empty (from
//                                              Shifting: the slide is over, 0.7 s after the drop)
//     Returned, Idle,
//     Checking
//   Refilling            Check     Checking    the game-over check is due in a moment: 0.56 s, after a
//                                              drop 0.76 s; skipped in the tutorial and rotate mode,
//                                              and owed while a piece is held (the touch's end or
//                                              cancel schedules it again)
//   Idle, Checking       Fits      Idle        the check found a place for a piece
//   any                  Stuck     Over        no tray piece fits: the game is over
//   any                  Start     Idle        a new game or a revive
//   any                  Leave     Away        the screen is left; touches are ignored
//   all but Over, Away,  Due       (stays)     the game-over check falls due and runs
//     Pressed, Holding,
//     Dragging
//
// Beside the phase the turn keeps two states of its own, and the table reads them first:
//   paused   Pause (taken while playing and not paused) sets it, Resume clears it, Start clears
//            it; while paused Pick, Press and Move are refused.
//   owed     Due while a piece is held (Pressed, Holding, Dragging) is refused and owes the check,
//            so the preview under a still finger stays; the touch's end schedules it again
//            (takeOwedCheck). Start and Leave clear it.
// Lift sets a third, liftedFromPress (the rotate mode's press became a drag), until the piece is
// dropped or returned, or a Start or Leave.
//
// What the modes fill, as the play screen's hooks: the tutorial's gate on Pick (mayPick), on the
// preview and the drop (guideTarget), its step after a drop (afterGuidedDrop) and on the check
// (gameOverCheckAllowed); the move mode's Shift (shiftDue, shiftBoard); the rotate mode's turn on Tap
// and its commit on Drop.

#include <array>
#include <cstdint>
#include <utility>

namespace rules {

// playState's values (touches are ignored in the last two).
enum PlayState : int {
    PLAYING = 6,
    GAME_OVER = 7,
    NOT_PLAYING = 8,
};

enum class TurnPhase : std::uint8_t {
    Idle,
    Pressed,
    Holding,
    Dragging,
    Dropped,
    Returned,
    Clearing,
    Shifting,
    Refilling,
    Checking,
    Over,
    Away,
};

enum class TurnEvent : std::uint8_t {
    Pick,
    Press,
    Lift,
    Tap,
    Move,
    Drop,
    Return,
    Rest,
    Clear,
    Shift,
    Refill,
    Check,
    Fits,
    Stuck,
    Start,
    Leave,
    Pause,
    Resume,
    Due,
};

inline constexpr int kTurnPhases = int(TurnPhase::Away) + 1;
inline constexpr int kTurnEvents = int(TurnEvent::Due) + 1;

// The names the state dump shows.
constexpr const char* phaseName(TurnPhase p) {
    constexpr const char* names[kTurnPhases] = {"idle",      "pressed",  "holding",  "dragging",
                                                "dropped",   "returned", "clearing", "shifting",
                                                "refilling", "checking", "over",     "away"};
    return names[int(p)];
}

namespace turn_detail {
using P = TurnPhase;
using E = TurnEvent;
struct Row {
    P from;
    E event;
    P to;
};
inline constexpr Row kRows[] = {
    {P::Idle, E::Pick, P::Holding},
    {P::Checking, E::Pick, P::Holding},
    {P::Idle, E::Press, P::Pressed},
    {P::Checking, E::Press, P::Pressed},
    {P::Pressed, E::Move, P::Pressed},
    {P::Pressed, E::Lift, P::Holding},
    {P::Pressed, E::Tap, P::Idle},
    {P::Pressed, E::Return, P::Returned},
    {P::Holding, E::Move, P::Dragging},
    {P::Dragging, E::Move, P::Dragging},
    {P::Holding, E::Drop, P::Dropped},
    {P::Dragging, E::Drop, P::Dropped},
    {P::Holding, E::Return, P::Returned},
    {P::Dragging, E::Return, P::Returned},
    {P::Over, E::Return, P::Over},
    {P::Returned, E::Rest, P::Idle},
    {P::Dropped, E::Clear, P::Clearing},
    {P::Clearing, E::Shift, P::Shifting},
    {P::Shifting, E::Check, P::Shifting},
    {P::Shifting, E::Pick, P::Holding},
    {P::Clearing, E::Refill, P::Refilling},
    {P::Shifting, E::Refill, P::Refilling},
    {P::Returned, E::Refill, P::Refilling},
    {P::Idle, E::Refill, P::Refilling},
    {P::Checking, E::Refill, P::Refilling},
    {P::Refilling, E::Check, P::Checking},
    {P::Idle, E::Fits, P::Idle},
    {P::Checking, E::Fits, P::Idle},
    {P::Idle, E::Due, P::Idle},
    {P::Dropped, E::Due, P::Dropped},
    {P::Returned, E::Due, P::Returned},
    {P::Clearing, E::Due, P::Clearing},
    {P::Shifting, E::Due, P::Shifting},
    {P::Refilling, E::Due, P::Refilling},
    {P::Checking, E::Due, P::Checking},
};
} // namespace turn_detail

// The phase `event` leads to from `from`; false when no row takes it. Pause and Resume keep the
// phase (the turn's paused state decides them).
constexpr bool nextPhase(TurnPhase from, TurnEvent event, TurnPhase& to) {
    using E = TurnEvent;
    if (event == E::Pause || event == E::Resume) return to = from, true;
    if (event == E::Leave) return to = TurnPhase::Away, true;
    if (event == E::Start) return to = TurnPhase::Idle, true;
    if (event == E::Stuck) return to = TurnPhase::Over, true;
    for (const turn_detail::Row& row : turn_detail::kRows)
        if (row.from == from && row.event == event) return to = row.to, true;
    return false;
}

class Turn {
public:
    TurnPhase phase() const { return phase_; }
    PlayState playState() const {
        return phase_ == TurnPhase::Over ? GAME_OVER : phase_ == TurnPhase::Away ? NOT_PLAYING : PLAYING;
    }
    bool paused() const { return paused_; }
    bool checkOwed() const { return owed_; }
    bool liftedFromPress() const { return lifted_; }

    // Whether the turn takes the event now, without taking it.
    bool can(TurnEvent event) const {
        using E = TurnEvent;
        if (paused_ && (event == E::Pick || event == E::Press || event == E::Move)) return false;
        if (event == E::Pause && (paused_ || playState() != PLAYING)) return false;
        if (event == E::Resume && !paused_) return false;
        TurnPhase to{};
        return nextPhase(phase_, event, to);
    }
    // Moves the turn on; false, and nothing changes, when it refuses the event (a check falling
    // due under a held piece is refused and owed).
    bool on(TurnEvent event) {
        using E = TurnEvent;
        if (event == E::Due && holding()) return owed_ = true, false;
        if (!can(event)) return false;
        nextPhase(phase_, event, phase_);
        switch (event) {
        case E::Pause:
            paused_ = true;
            break;
        case E::Resume:
            paused_ = false;
            break;
        case E::Start:
            paused_ = owed_ = lifted_ = false;
            break;
        case E::Leave:
            owed_ = lifted_ = false;
            break;
        case E::Lift:
            lifted_ = true;
            break;
        case E::Drop:
        case E::Return:
            lifted_ = false;
            break;
        case E::Due:
            owed_ = false;
            break;
        default:
            break;
        }
        return true;
    }
    // Whether a check is owed, settling it: the caller schedules it.
    bool takeOwedCheck() { return std::exchange(owed_, false); }

private:
    bool holding() const {
        return phase_ == TurnPhase::Pressed || phase_ == TurnPhase::Holding || phase_ == TurnPhase::Dragging;
    }

    TurnPhase phase_ = TurnPhase::Idle;
    bool paused_ = false;
    bool owed_ = false;
    bool lifted_ = false;
};

} // namespace rules
