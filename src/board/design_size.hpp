#pragma once
// The size every screen of the game is laid out in, in design units; also the headless frame in
// pixels. The platform knows no design of its own: whatever starts the game sets this one.

#include "platform/scene/director.hpp"

inline constexpr pf::Size DESIGN_SIZE{984, 1750};

// The view a headless run starts from: a frame of the design's own size, fitted by fixed height
// (one pixel per design unit).
inline void useDesignView(pf::Director& director) {
    director.setFrameSize(DESIGN_SIZE);
    director.setDesignResolution(DESIGN_SIZE, pf::ResolutionPolicy::FixedHeight);
}
