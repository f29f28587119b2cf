#pragma once
// The concrete actions, made by factory functions:
//     node->runAction(pf::sequence(pf::delay(0.4f), pf::place(entry), pf::moveTo(0.3f, target),
//                                  pf::call([this] { settle(); })));
// Actions with a duration come back as IntervalPtr, so ease-in can wrap them; every result
// converts to ActionPtr for runAction, sequence, spawn and repeat. Running one action object on
// two nodes at once is not supported: run a clone() on the second.
//
// Composites hand leftover time on: when a part ends inside a frame, the next part starts with
// the rest of that frame, and instant parts run in the frame in which the part before them ends.
// So "delay 0.4, place, move 0.3, call" calls in the same frame as a 0.7 s timer started with it,
// and before it (actions advance before timers).
//
// A composite stops advancing for the frame when its node leaves the running scene or its
// actions are stopped from inside one of its parts (a call that removes its own node or its
// parent, say); a node taken out of the scene keeps its actions and resumes them if it returns.
// Callbacks should not hold their own node by a shared pointer: that would keep it alive forever.

#include "platform/scene/action.hpp"
#include "platform/scene/sprite_frame.hpp"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace pf {

using IntervalPtr = std::shared_ptr<IntervalAction>;

// ---- over a duration (seconds) ----
IntervalPtr moveTo(float duration, Vec2 position);
// Relative: two move-bys running together add up, and so does one with a position set meanwhile.
IntervalPtr moveBy(float duration, Vec2 delta);
IntervalPtr scaleTo(float duration, float scale);
IntervalPtr scaleTo(float duration, float scaleX, float scaleY);
// Straight to the angle given, not the shorter way round.
IntervalPtr rotateTo(float duration, float degreesClockwise);
IntervalPtr rotateBy(float duration, float degreesClockwise);
IntervalPtr fadeIn(float duration); // to opacity 255 from wherever it is
IntervalPtr fadeOut(float duration);
IntervalPtr fadeTo(float duration, std::uint8_t opacity);
// Tints the node's own colour; a node with cascading colour passes the tint to its children.
IntervalPtr tintTo(float duration, Color3B color);
IntervalPtr delay(float duration);
// Shows the animation's frames on a Sprite, one every delayPerFrame; with restoreOriginalFrame the
// sprite gets back the frame it had when the animation ends or is stopped. No-op on other nodes.
IntervalPtr animate(AnimationPtr animation);
// Runs `inner` with its progress t mapped to t^rate: slow start, fast end (rate > 1).
IntervalPtr easeIn(IntervalPtr inner, float rate);

// ---- at once ----
ActionPtr place(Vec2 position);
ActionPtr show();
ActionPtr hide();
ActionPtr call(std::function<void()> callback);
// Takes the node out of its parent (and so out of the scene).
ActionPtr removeSelf();

// ---- composites (null parts are left out) ----
ActionPtr sequence(std::vector<ActionPtr> parts);
// Parts at the same time; done when the longest is.
ActionPtr spawn(std::vector<ActionPtr> parts);
ActionPtr repeat(ActionPtr inner, unsigned times);
// Never done. An inner action with no duration runs once a frame.
ActionPtr repeatForever(ActionPtr inner);

template <class... Parts>
requires(sizeof...(Parts) > 0 && (std::convertible_to<Parts, ActionPtr> && ...)) ActionPtr
    sequence(Parts&&... parts) {
    return sequence(std::vector<ActionPtr>{ActionPtr(std::forward<Parts>(parts))...});
}

template <class... Parts>
requires(sizeof...(Parts) > 0 && (std::convertible_to<Parts, ActionPtr> && ...)) ActionPtr
    spawn(Parts&&... parts) {
    return spawn(std::vector<ActionPtr>{ActionPtr(std::forward<Parts>(parts))...});
}

} // namespace pf
