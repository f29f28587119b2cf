#pragma once
// What only the classic screen has, each written once. Units in the name: _S seconds, _PX points,
// _Z a z-order in the root layout.

namespace classic {

// ---- rotate booster ----
inline constexpr int ROTATIONS_PER_GAME = 3;
inline constexpr int REWARD_REFILL = 5;            // pendingReward: the ad refills the rotations
inline constexpr float REFILL_FOLLOWS_AD_S = 2.0f; // the refill button follows the ad's readiness after
inline constexpr float ROTATE_CHECK_S = 0.76f;     // leaving rotate mode: the game-over check
inline constexpr const char* ROTATE_ON = "btn_r_on.png";
inline constexpr const char* ROTATE_OFF = "btn_r_off.png";
inline constexpr const char* MARKER_LAYOUT = "res/csb/ani_rotate_loop.csb";
inline constexpr float LONG_PRESS_S = 0.5f; // a press on a piece this long becomes a drag...
inline constexpr float PRESS_DRAG_PX = 20;  // ...and so does a move past this on either axis

// ---- tutorial ----
inline constexpr int GUIDE_SLOT = 1; // the only slot the guided steps pick from
inline constexpr int GUIDED_STEPS = 3;
inline constexpr float NEXT_BOARD_S = 0.5f;     // a placement, then the next step's board
inline constexpr float TUTORIAL_POPUP_S = 1.7f; // after the last board: the tray and the popup
inline constexpr float BANNER_AFTER_OK_S = 0.5f;
inline constexpr int TUTORIAL_POPUP_Z = 50;
inline constexpr const char* TUTORIAL_POPUP = "res/csb/popup_tut.csb";

// ---- new-player funnel ----
inline constexpr int FUNNEL_LAUNCHES = 2; // reported while the launch counter is at most this
inline constexpr int FUNNEL_DROP_AFTER_AD = 6;
inline constexpr int FUNNEL_DROP = 4;

} // namespace classic
