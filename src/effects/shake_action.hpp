#pragma once
// The screen shake: jitters a node around where it stood, by a random offset whose bound grows
// from nothing to full strength over the action, and puts it back exactly when the action ends or
// is stopped. The offset changes on every third step only, so the shake reads as a rattle rather
// than a blur.

#include "platform/scene/action.hpp"

#include <memory>

class ShakeAction : public pf::IntervalAction {
public:
    static constexpr int TAG = 0x5348414b; // the shake run by shake()
    // Shakes `node`, replacing a shake of its own still running: the stop puts the node back before
    // the new one starts, so two shakes close together cannot leave it displaced.
    static void shake(pf::Node& node, float duration, float strength);
    static std::shared_ptr<ShakeAction> create(float duration, float strength);
    static std::shared_ptr<ShakeAction> createWithStrength(float duration, float strengthX, float strengthY);

    ShakeAction(float duration, float strengthX, float strengthY);
    bool initWithDuration(float duration, float strengthX, float strengthY);

    void startWithTarget(pf::Node* target) override;
    void update(float t) override;
    void stop() override;
    pf::ActionPtr clone() const override;

    float strengthX = 0;
    float strengthY = 0;
    pf::Vec2 initialPosition; // the shaken node is the base's target()
    int tickCount = 0;
};
