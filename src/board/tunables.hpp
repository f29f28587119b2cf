#pragma once
// The play screen's tunables, each written once. Units in the name: _S seconds, _PX points,
// _SCALE a node scale, _Z a z-order among the board layer's children, _OPACITY 0..255.

#include "board/rules/board_frame.hpp"
#include "pieces/tunables.hpp"

namespace tunables {

// ---- board ----
inline constexpr int CELL_PX = static_cast<int>(rules::kCellPitch); // a board cell's edge
inline constexpr int CELL_GAP_PX = 0;
inline constexpr float SETTLE_S = 0.02f;      // a dropped cell's slide and grow onto its square
inline constexpr float CLEAR_SPREAD_S = 0.2f; // cleared cells burst within this time
inline constexpr int ROOT_STOP_FRAME = 55;    // the in-game pose of the root layout

// ---- tray ----
inline constexpr int TRAY_Z = 20;
inline constexpr float POP_START_SCALE = 0.1f;     // a dealt piece pops in from this scale...
inline constexpr float POP_OVERSHOOT = 1.1f;       // ...past its size by this factor...
inline constexpr float POP_S = 0.15f;              // ...and back, each half taking this long
inline constexpr float CHECK_AFTER_DEAL_S = 0.26f; // graying waits for the pop-in
inline constexpr float COMPANION_RISE_PX = 100;    // a hidden preview or ghost waits above its slot
inline constexpr int COMPANION_OPACITY = 120;      // the drop preview and the hint ghost
inline constexpr float TRAY_CELL_SCALE = 1.0f;

// ---- touch ----
inline constexpr float HIT_PX = 300;  // square around a tray piece that picks it up
inline constexpr float LIFT_PX = 300; // a held piece is drawn above the finger
inline constexpr float LIFT_S = 0.1f;
inline constexpr float HELD_SCALE = 1.0f;
inline constexpr int HELD_Z = 100;
inline constexpr float RETURN_S = 0.02f; // a piece's slide back to its slot

// ---- turn ----
inline constexpr float SAVE_DELAY_S = 0.15f;
inline constexpr float GAME_OVER_CHECK_S = 0.56f; // after a release...
inline constexpr float DROP_CHECK_EXTRA_S = 0.2f; // ...and this much more after a drop
inline constexpr float HINT_IDLE_S = 5.0f;        // without a finished touch, then the hint

// ---- score ----
inline constexpr float ROLL_S = 0.3f;               // the score counter's roll...
inline constexpr float COUNTER_ROLL_TICK_S = 0.05f; // ...each tick (not the result panel's roll)
inline constexpr float ROLL_DELAY_S = 0.9f;         // after a clear the counter waits for the panel
inline constexpr float SHAKE_S = 0.3f;
inline constexpr float SHAKE_STRENGTH_PX = 12;
inline constexpr int PANEL_Z = 200;
inline constexpr int BADGE_Z = 201;
inline constexpr float NEW_BEST_HOLD_S = 1.5f; // the popup stays, then flies to the badge
inline constexpr float NEW_BEST_FLY_S = 0.5f;
inline constexpr float NEW_BEST_AIM_LEFT_PX = 168; // where it flies: left of "Node_s"
inline constexpr float BADGE_DELAY_S = 0.5f;

} // namespace tunables
