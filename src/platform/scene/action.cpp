#include "platform/scene/action.hpp"

#include <algorithm>

namespace pf {
namespace {
// Frame times are sums of 1/60 s in float; this keeps 0.05 s worth of frames equal to 0.05 s.
constexpr double TIME_EPSILON = 1e-5;
} // namespace

void Action::startWithTarget(Node* target) {
    target_ = target;
}

void IntervalAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    elapsed_ = 0;
    first_ = true;
    done_ = false;
}

float IntervalAction::step(float dt) {
    if (done_) return dt;
    if (first_) {
        first_ = false;
        update(0);
        if (!target_) return 0; // the update removed us
    }
    elapsed_ += dt;
    if (elapsed_ + TIME_EPSILON >= duration_) {
        double left = std::max(0.0, elapsed_ - duration_);
        done_ = true;
        update(1);
        return static_cast<float>(left);
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

void InstantAction::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    done_ = false;
}

float InstantAction::step(float dt) {
    if (!done_) {
        done_ = true;
        execute();
    }
    return dt;
}

} // namespace pf
