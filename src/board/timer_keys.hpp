#pragma once
// Every name a play screen (either mode, and the base screen under them) schedules a timer under.
// Scheduling again under a name replaces the pending one; the state dump lists the ones pending.
// The board sparkle's per-cell timers ("aafhef<row><column>") are the cells' own, not the screen's.

namespace timers {

// ---- the turn ----
inline constexpr const char* SAVE = "saveGameData";                 // the save after a placement
inline constexpr const char* GAME_OVER_CHECK = "checkGameOver1036"; // the check after a release
inline constexpr const char* RESUME_CHECK = "checkPreBlock11";      // the check after a resume
inline constexpr const char* LONG_PRESS = "popUpPressingBlock11";   // rotate mode: a hold becomes a drag
inline constexpr const char* GRAY_AFTER_DEAL = "checkPreBlock";     // graying after a deal's pop-in

// ---- the score ----
inline constexpr const char* ROLL_START = "changecointext"; // the counter's roll after a clear
inline constexpr const char* ROLL = "dueCoinText";          // the counter's roll, each tick
inline constexpr const char* NEW_BEST_FLY = "timeLine_bestImg";
inline constexpr const char* NEW_BEST_BADGE = "aniNewBest_s";

// ---- the end of a game ----
inline constexpr const char* CONTINUE_OFFER = "continueLayer11";
inline constexpr const char* REVIVE = "relife";
inline constexpr const char* RECORD_BANNER = "NewRecord";
inline constexpr const char* RESULT_PANEL = "timeLine_winLayerin2847";
inline constexpr const char* GAME_OVER_AD = "showGameOverAd";
inline constexpr const char* RESULT_ROLL_START = "startScoreRoll"; // the panel's score roll...
inline constexpr const char* RESULT_ROLL = "flushOverScore";       // ...and its ticks

// ---- the screen and its ads ----
inline constexpr const char* SPARKLE = "showStar";
inline constexpr const char* LOADING_POLL = "showloading";  // is the loading ad ready yet
inline constexpr const char* AD_BREAK = "showadbackground"; // the ad after its dialog

// ---- the tutorials (both modes step under the first name) ----
inline constexpr const char* GUIDE_NEXT = "flushGuideTip";
inline constexpr const char* GUIDE_POPUP = "flushGuideTip7777";     // classic: the closing popup
inline constexpr const char* GUIDE_BANNER = "timeLine_popupTut222"; // classic: the banner after it
inline constexpr const char* GUIDE_STEP2 = "flushGuideTipstep2";    // move mode: the third tray

// ---- the move mode ----
inline constexpr const char* SHIFT_REFILL = "flushPreBlocks()3266"; // the end of a slide
inline constexpr const char* DIRECTION_DRAW = "changeDirection";    // after a tray's second piece

inline constexpr const char* kAll[] = {
    SAVE,          GAME_OVER_CHECK, RESUME_CHECK,      LONG_PRESS,     GRAY_AFTER_DEAL, ROLL_START,
    ROLL,          NEW_BEST_FLY,    NEW_BEST_BADGE,    CONTINUE_OFFER, REVIVE,          RECORD_BANNER,
    RESULT_PANEL,  GAME_OVER_AD,    RESULT_ROLL_START, RESULT_ROLL,    SPARKLE,         LOADING_POLL,
    AD_BREAK,      GUIDE_NEXT,      GUIDE_POPUP,       GUIDE_BANNER,   GUIDE_STEP2,     SHIFT_REFILL,
    DIRECTION_DRAW};

} // namespace timers
