#pragma once
// The move-mode screen's named timers (a new one under a name replaces the pending one).

namespace movemode_timers {
inline constexpr const char* REFILL = "flushPreBlocks()3266";    // the end of a slide
inline constexpr const char* DRAW = "changeDirection";           // the direction after a tray's second piece
inline constexpr const char* GUIDE_TIP = "flushGuideTip";        // the tutorial's next step
inline constexpr const char* GUIDE_STEP2 = "flushGuideTipstep2"; // the third step's tray
} // namespace movemode_timers
