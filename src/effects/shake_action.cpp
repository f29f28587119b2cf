/*
 * Moves a node to random offsets around the position recorded in startWithTarget(), and writes
 * that position back on the last update or on stop(). Offsets are added to the recorded position,
 * not the current one, so they do not accumulate. shake() tags its action, which lets a later call
 * find and stop it.
 */
#include "effects/shake_action.hpp"

#include "platform/scene/node.hpp"

#include <cstdlib>

namespace {
// rand() spans 0 .. 2^31 - 1; this maps it onto [0, 1) (in double: a float product can round to 1).
constexpr double RAND_SCALE = 1.0 / 2147483648.0;
} // namespace

std::shared_ptr<ShakeAction> ShakeAction::create(float d, float strength) {
    return createWithStrength(d, strength, strength);
}

void ShakeAction::shake(pf::Node& node, float duration, float strength) {
    node.stopActionByTag(TAG);
    auto action = create(duration, strength);
    action->setTag(TAG);
    node.runAction(action);
}

std::shared_ptr<ShakeAction> ShakeAction::createWithStrength(float d, float sx, float sy) {
    return std::make_shared<ShakeAction>(d, sx, sy);
}

ShakeAction::ShakeAction(float d, float sx, float sy) : pf::IntervalAction(d) {
    initWithDuration(d, sx, sy);
}

bool ShakeAction::initWithDuration(float d, float sx, float sy) {
    duration_ = d < 0 ? 0 : d;
    strengthX = sx;
    strengthY = sy;
    return true;
}

void ShakeAction::startWithTarget(pf::Node* node) {
    pf::IntervalAction::startWithTarget(node);
    if (node) initialPosition = node->position();
}

void ShakeAction::update(float t) {
    if (!target_) return;
    // The counter reads 0, 1, then 2 on successive calls, so the third one moves the node and
    // starts the count over.
    if (tickCount++ >= 2) {
        tickCount = 0;
        const double u1 = std::rand() * RAND_SCALE;
        const double u2 = std::rand() * RAND_SCALE;
        // With strengthX 8, u1 0.75 and t 0.5 this is (12 - 8) * 0.5 = 2.
        const double dx = (2 * strengthX * u1 - strengthX) * t;
        const double dy = (2 * strengthY * u2 - strengthY) * t;
        target_->setPosition(initialPosition + pf::Vec2{static_cast<float>(dx), static_cast<float>(dy)});
    }
    // The platform does not stop an action that ran to its end; the last step puts the node back.
    if (done_) target_->setPosition(initialPosition);
}

void ShakeAction::stop() {
    if (target_) target_->setPosition(initialPosition);
    pf::IntervalAction::stop();
}

// Copies the settings only; the clone records its own position when it is started.
pf::ActionPtr ShakeAction::clone() const {
    return createWithStrength(duration_, strengthX, strengthY);
}
