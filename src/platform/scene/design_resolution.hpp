#pragma once
// Fitting the design to a device frame. One side of the design is always shown whole;
// the other grows with the frame, so nothing is letter-boxed.

#include "platform/base/geometry.hpp"

namespace pf {

// The frame loop's step, in seconds.
inline constexpr double FRAME_INTERVAL = 1.0 / 60;

enum class ResolutionPolicy { FixedWidth, FixedHeight };

struct ViewFit {
    ResolutionPolicy policy = ResolutionPolicy::FixedHeight;
    Size visible;    // the design units on screen
    float scale = 1; // pixels per design unit
};

// No design yet (an empty one): the frame itself, one unit per pixel.
// Taller than the design ratio: fixed width, visible height = frame height / scale rounded up.
// Otherwise fixed height, visible width = frame width / scale rounded up.
ViewFit fitDesign(Size framePixels, Size design);
// The visible size a given policy yields (the policy already chosen by the caller).
ViewFit fitDesignWithPolicy(Size framePixels, Size design, ResolutionPolicy policy);

} // namespace pf
