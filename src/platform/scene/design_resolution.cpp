/*
 * Works out how many pixels a design unit takes and how much of the design space a frame shows.
 * fitDesign compares the two shapes to choose a policy, then fitDesignWithPolicy keeps that side
 * and stretches the other.
 */
#include "platform/scene/design_resolution.hpp"

#include <cmath>
#include <cstdint>

namespace pf {
namespace {

// ceil(a * b / c) on whole pixels, exact where float division would give 2132.0001.
float ceilRatio(double a, double b, double c) {
    const auto num = static_cast<std::int64_t>(std::llround(a * b));
    const auto den = static_cast<std::int64_t>(std::llround(c));
    if (den <= 0) return 0;
    const std::int64_t whole = (num + den - 1) / den; // integer ceil on purpose
    return static_cast<float>(whole);
}

} // namespace

ViewFit fitDesignWithPolicy(Size frame, Size design, ResolutionPolicy policy) {
    ViewFit fit;
    fit.policy = policy;
    // Without a frame there is nothing to divide by: the scale stays 1 and the whole design counts
    // as visible.
    if (frame.width <= 0 || frame.height <= 0) {
        fit.visible = design;
        return fit;
    }
    if (design.width <= 0 || design.height <= 0) {
        fit.visible = frame;
        return fit;
    }
    // Frame 1080x2340 with design 750x1334: scale 1.44, visible height 2340 * 750 / 1080 = 1625.
    if (policy == ResolutionPolicy::FixedWidth) {
        fit.scale = frame.width / design.width;
        fit.visible = {design.width, ceilRatio(frame.height, design.width, frame.width)};
    } else {
        fit.scale = frame.height / design.height;
        fit.visible = {ceilRatio(frame.width, design.height, frame.height), design.height};
    }
    return fit;
}

ViewFit fitDesign(Size frame, Size design) {
    // Compare h/w > H/W without division: h * W > H * w.
    const bool taller = double(frame.height) * design.width > double(design.height) * frame.width;
    return fitDesignWithPolicy(frame, design,
                               taller ? ResolutionPolicy::FixedWidth : ResolutionPolicy::FixedHeight);
}

} // namespace pf
