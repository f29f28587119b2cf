#pragma once
// The names the play screen's one-shot and repeating timers are scheduled under. Scheduling again
// under a name replaces the pending one; the state dump lists the ones pending.

namespace timers {

inline constexpr const char* SAVE = "saveGameData";                 // the save after a placement
inline constexpr const char* GAME_OVER_CHECK = "checkGameOver1036"; // the check after a release
inline constexpr const char* RESUME_CHECK = "checkPreBlock11";      // the check after a resume
inline constexpr const char* LONG_PRESS = "popUpPressingBlock11";   // rotate mode: a hold becomes a drag
inline constexpr const char* GRAY_AFTER_DEAL = "checkPreBlock";
inline constexpr const char* ROLL_START = "changecointext";
inline constexpr const char* ROLL = "dueCoinText";
inline constexpr const char* NEW_BEST_FLY = "timeLine_bestImg";
inline constexpr const char* NEW_BEST_BADGE = "aniNewBest_s";

inline constexpr const char* kAll[] = {SAVE,       GAME_OVER_CHECK, RESUME_CHECK,
                                       LONG_PRESS, GRAY_AFTER_DEAL, ROLL_START,
                                       ROLL,       NEW_BEST_FLY,    NEW_BEST_BADGE};

} // namespace timers
