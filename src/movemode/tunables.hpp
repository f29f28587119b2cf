#pragma once
// The move-mode screen's tunables, each written once (units as in board/tunables.hpp).

namespace movemode_tunables {

// ---- the shift ----
inline constexpr float SHIFT_WAIT_S = 0.4f;                    // every cell rests on its old square...
inline constexpr float SHIFT_SLIDE_S = 0.3f;                   // ...then slides onto its new one
inline constexpr float SHIFT_S = SHIFT_WAIT_S + SHIFT_SLIDE_S; // then the refill and the save
inline constexpr float DRAW_DELAY_S = 0.3f; // after the second piece of a tray, the new direction

// ---- the arrows ----
inline constexpr float ARROW_SLIDE_S = 0.4f;
inline constexpr float ARROW_FADE_S = 0.4f; // in, then out: one round is 0.8 s
inline constexpr unsigned ARROW_ROUNDS = 2;
inline constexpr int ARROW_Z = 0; // under the board cells (1..8)

// ---- the tutorial ----
inline constexpr float BANNER_BELOW_TOP_PX = 76;
inline constexpr int BANNER_Z = 50;
inline constexpr float GUIDE_TIP_S = 0.5f;   // after a guided placement, the next step
inline constexpr float GUIDE_STEP2_S = 0.7f; // and before the third step's tray

} // namespace movemode_tunables
