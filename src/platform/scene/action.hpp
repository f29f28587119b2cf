#pragma once
// Action bases. An action is run on one node by Node::runAction and stepped once a frame, before
// timers. step() returns the time left over when the action ended inside the step, so sequences
// and repeats hand the rest of the frame on and finish exactly when their parts add up.

#include "platform/scene/node.hpp"

namespace pf {

class Action {
public:
    virtual ~Action() = default;

    virtual void startWithTarget(Node* target);
    // Advances by dt; returns the unused part of dt once the action is done (0 while running).
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Called when the action is removed before it is done (stopAction, stopAllActions).
    virtual void stop() { target_ = nullptr; }
    // A fresh copy in its initial state (for repeat and for reuse).
    virtual ActionPtr clone() const = 0;
    virtual float duration() const { return 0; }

    Node* target() const { return target_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }

protected:
    Node* target_ = nullptr;
    int tag_ = Node::NO_TAG;
};

// Runs over a duration: update(t) is called with t from 0 to 1 (1 exactly on the last step).
class IntervalAction : public Action {
public:
    explicit IntervalAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }
    float duration() const override { return duration_; }
    double elapsed() const { return elapsed_; }
    // Progress 0..1; derived actions do their work here.
    virtual void update(float t) = 0;

protected:
    float duration_;
    double elapsed_ = 0;
    bool first_ = true;
    bool done_ = false;
};

// Happens at once, the first time it is stepped.
class InstantAction : public Action {
public:
    float step(float dt) override;
    bool isDone() const override { return done_; }
    void startWithTarget(Node* target) override;
    virtual void execute() = 0;

protected:
    bool done_ = false;
};

} // namespace pf
