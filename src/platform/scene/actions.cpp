// [SECTION] helpers   [SECTION] interval actions   [SECTION] instant actions   [SECTION] composites
// [SECTION] factories

#include "platform/scene/actions.hpp"

#include "platform/scene/sprite.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace pf {
namespace {

// ---- [SECTION] helpers -------------------------------------------------------------------------

// A repeat-forever whose inner action is shorter than this would loop thousands of times in one
// frame (or for ever, at zero); it runs such an action once a frame instead.
constexpr float SHORTEST_LOOP = 1e-4f;

// t reaches exactly 1 on the last step; ending exactly on the target matters more than the
// last bit of the float product.
float lerp(float a, float b, float t) {
    return t >= 1 ? b : a + (b - a) * t;
}

Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return {lerp(a.x, b.x, t), lerp(a.y, b.y, t)};
}

// Rounds to the nearest step instead of truncating: from 255 to 0 at t = 0.5 gives 127.5, stored
// as 128. The clamp comes before the cast because a t below 0 would give a value outside a byte,
// which would wrap.
std::uint8_t lerpByte(std::uint8_t a, std::uint8_t b, float t) {
    const long v = std::lround(lerp(float(a), float(b), t));
    return static_cast<std::uint8_t>(std::clamp(v, 0L, 255L));
}

// ---- [SECTION] interval actions ----------------------------------------------------------------

class MoveTo final : public IntervalAction {
public:
    MoveTo(float duration, Vec2 to) : IntervalAction(duration), to_(to) {}
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        // The start is read when the action starts, not when it is built, so a move later in a
        // sequence begins wherever the parts before it left the node.
        from_ = target->position();
    }
    void update(float t) override {
        if (target_) target_->setPosition(lerp(from_, to_, t));
    }
    // Only the parameters are copied; from_ is read again when the clone is started.
    ActionPtr clone() const override { return std::make_shared<MoveTo>(duration_, to_); }

private:
    Vec2 to_, from_;
};

// Moves by the change of its own offset each step, so whatever else moves the node meanwhile
// (another move-by, a shake, a direct setPosition) is kept.
class MoveBy final : public IntervalAction {
public:
    MoveBy(float duration, Vec2 delta) : IntervalAction(duration), delta_(delta) {}
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        // Both must match the node here, or the first update would take the gap as movement made
        // by someone else.
        start_ = last_ = target->position();
    }
    void update(float t) override {
        if (!target_) return;
        // Folds in what others did since the last step. With start 0 and delta 10, t = 0.5 puts
        // the node at 5; if something then moves it to 8, start_ becomes 3 and the move ends at
        // 13.
        start_ += target_->position() - last_;
        last_ = start_ + delta_ * t;
        target_->setPosition(last_);
    }
    ActionPtr clone() const override { return std::make_shared<MoveBy>(duration_, delta_); }

private:
    Vec2 delta_, start_, last_;
};

class ScaleTo final : public IntervalAction {
public:
    ScaleTo(float duration, float sx, float sy) : IntervalAction(duration), toX_(sx), toY_(sy) {}
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        fromX_ = target->scaleX();
        fromY_ = target->scaleY();
    }
    void update(float t) override {
        if (target_) target_->setScale(lerp(fromX_, toX_, t), lerp(fromY_, toY_, t));
    }
    ActionPtr clone() const override { return std::make_shared<ScaleTo>(duration_, toX_, toY_); }

private:
    float toX_, toY_, fromX_ = 1, fromY_ = 1;
};

class Rotate final : public IntervalAction {
public:
    Rotate(float duration, float degrees, bool relative)
        : IntervalAction(duration), degrees_(degrees), relative_(relative) {}
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        from_ = target->rotation();
    }
    void update(float t) override {
        // The relative end is worked out from the stored start, so it stays the same at each step.
        // Angles are not wrapped: from 350, a relative 20 ends at 370, while an absolute 10 turns
        // back through 340 degrees.
        if (target_) target_->setRotation(lerp(from_, relative_ ? from_ + degrees_ : degrees_, t));
    }
    ActionPtr clone() const override { return std::make_shared<Rotate>(duration_, degrees_, relative_); }

private:
    float degrees_;
    bool relative_;
    float from_ = 0;
};

class FadeTo final : public IntervalAction {
public:
    FadeTo(float duration, std::uint8_t to) : IntervalAction(duration), to_(to) {}
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        from_ = target->opacity();
    }
    void update(float t) override {
        // Each step blends from the stored start, not from the current opacity, so rounding errors
        // do not add up over the frames.
        if (target_) target_->setOpacity(lerpByte(from_, to_, t));
    }
    ActionPtr clone() const override { return std::make_shared<FadeTo>(duration_, to_); }

private:
    std::uint8_t to_, from_ = 255;
};

class TintTo final : public IntervalAction {
public:
    TintTo(float duration, Color3B to) : IntervalAction(duration), to_(to) {}
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        from_ = target->color();
    }
    void update(float t) override {
        if (!target_) return;
        target_->setColor(
            {lerpByte(from_.r, to_.r, t), lerpByte(from_.g, to_.g, t), lerpByte(from_.b, to_.b, t)});
    }
    ActionPtr clone() const override { return std::make_shared<TintTo>(duration_, to_); }

private:
    Color3B to_, from_;
};

// Changes nothing on the node; it only takes up its duration, which makes the next part of a
// sequence wait.
class Delay final : public IntervalAction {
public:
    using IntervalAction::IntervalAction;
    void update(float) override {}
    ActionPtr clone() const override { return std::make_shared<Delay>(duration_); }
};

class Animate final : public IntervalAction {
public:
    // The base is initialised before the member, so the duration is read from `animation` before
    // it is moved away. 12 frames at 0.1 s last 1.2 s; a null animation lasts 0.
    explicit Animate(AnimationPtr animation)
        : IntervalAction(animation ? float(animation->frames.size()) * animation->delayPerFrame : 0),
          animation_(std::move(animation)) {}
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        auto* sprite = dynamic_cast<Sprite*>(target);
        // Taken again at each start, so a restart gives back the picture the sprite had at that
        // moment, not the one from the first run.
        original_ = sprite ? sprite->spriteFrame() : nullptr;
        // No frame has index -1, so the first update after a start sets its picture even if the
        // last run ended on the same index.
        shown_ = -1;
    }
    void update(float t) override {
        auto* sprite = dynamic_cast<Sprite*>(target_);
        if (!sprite || !animation_ || animation_->frames.empty()) return;
        // With restoring on, the last step shows the original picture instead of the last frame.
        if (t >= 1 && animation_->restoreOriginalFrame) {
            sprite->setSpriteFrame(original_);
            return;
        }
        const auto& frames = animation_->frames;
        // With 4 frames, t = 0.5 gives index 2, and so does a t of 0.49999. At t = 1 the product
        // is 4, which the clamp brings back to 3, the last frame.
        const int count = int(frames.size());
        // The nudge keeps a frame boundary reached by summed float frame times on the new frame.
        const int index = std::clamp(int(t * float(count) + 1e-4f), 0, count - 1);
        // The sprite is touched only when the index changes, so a picture set by other code stays
        // until the next frame boundary.
        if (index == shown_) return;
        shown_ = index;
        // An empty slot in the list keeps the previous picture for the length of that slot.
        if (frames[std::size_t(index)]) sprite->setSpriteFrame(frames[std::size_t(index)]);
    }
    void stop() override {
        if (auto* sprite = dynamic_cast<Sprite*>(target_);
            sprite && animation_ && animation_->restoreOriginalFrame)
            sprite->setSpriteFrame(original_);
        IntervalAction::stop();
    }
    ActionPtr clone() const override { return std::make_shared<Animate>(animation_); }

private:
    AnimationPtr animation_;
    SpriteFramePtr original_;
    int shown_ = -1;
};

// Wraps another interval action and runs on its own clock. The inner action's step() is not called
// from here: it gets only start, update with the reshaped progress, and stop. Its duration is read
// once, at construction.
class EaseIn final : public IntervalAction {
public:
    // A rate of zero or less falls back to 1, which is plain linear progress. As in Animate, the
    // base reads `inner` before the member takes it over.
    EaseIn(IntervalPtr inner, float rate)
        : IntervalAction(inner ? inner->duration() : 0), inner_(std::move(inner)),
          rate_(rate > 0 ? rate : 1) {}
    void startWithTarget(Node* target) override {
        IntervalAction::startWithTarget(target);
        if (inner_) inner_->startWithTarget(target);
    }
    void update(float t) override {
        // With rate 2, half the time gives a quarter of the way (0.5 squared is 0.25). The end is
        // passed as exactly 1, so the inner action lands on its target.
        if (inner_ && target_) inner_->update(t >= 1 ? 1 : std::pow(t, rate_));
    }
    void stop() override {
        if (inner_) inner_->stop();
        IntervalAction::stop();
    }
    ActionPtr clone() const override {
        // clone() returns the general action pointer, so it is cast back to an interval. The inner
        // action is cloned too because it holds its own start values, which two runs must not
        // share.
        return std::make_shared<EaseIn>(
            inner_ ? std::dynamic_pointer_cast<IntervalAction>(inner_->clone()) : nullptr, rate_);
    }

private:
    IntervalPtr inner_;
    float rate_;
};

// ---- [SECTION] instant actions -----------------------------------------------------------------

class Place final : public InstantAction {
public:
    explicit Place(Vec2 p) : position_(p) {}
    void execute() override {
        if (target_) target_->setPosition(position_);
    }
    ActionPtr clone() const override { return std::make_shared<Place>(position_); }

private:
    Vec2 position_;
};

class SetVisible final : public InstantAction {
public:
    explicit SetVisible(bool v) : visible_(v) {}
    void execute() override {
        if (target_) target_->setVisible(visible_);
    }
    ActionPtr clone() const override { return std::make_shared<SetVisible>(visible_); }

private:
    bool visible_;
};

class Call final : public InstantAction {
public:
    explicit Call(std::function<void()> f) : callback_(std::move(f)) {}
    void execute() override {
        // Calling an empty std::function would throw, so an action without a callback does
        // nothing.
        if (callback_) callback_();
    }
    // The clone gets a copy of the function; whatever it captured by pointer or reference is still
    // shared with the original.
    ActionPtr clone() const override { return std::make_shared<Call>(callback_); }

private:
    std::function<void()> callback_;
};

class RemoveSelf final : public InstantAction {
public:
    void execute() override {
        // Nothing here touches the node after this call. In a sequence, the isRunning() check then
        // ends the frame's work.
        if (target_) target_->removeFromParent();
    }
    ActionPtr clone() const override { return std::make_shared<RemoveSelf>(); }
};

// ---- [SECTION] composites ----------------------------------------------------------------------

// A part may run game code that stops, restarts or unparents our node. Each start and stop bumps
// `runs_`; a step compares it (and the target) before touching its parts again.
class Composite : public Action {
public:
    void startWithTarget(Node* target) override {
        Action::startWithTarget(target);
        ++runs_;
    }
    void stop() override {
        ++runs_;
        Action::stop();
    }

protected:
    // A snapshot taken before parts are run. The id is needed beside the node: an action stopped
    // and started again on the same node has the same target but a different count.
    struct Run {
        Node* node;
        std::uint64_t id;
    };
    Run currentRun() const { return {target_, runs_}; }
    bool interrupted(const Run& run) const { return run.id != runs_ || run.node != target_; }

    // Parts hold state of their own run, so each is cloned instead of shared. A null part would
    // crash here; the factories remove them first.
    static std::vector<ActionPtr> cloneAll(const std::vector<ActionPtr>& parts) {
        std::vector<ActionPtr> out;
        out.reserve(parts.size());
        for (const auto& p : parts)
            out.push_back(p->clone());
        return out;
    }

private:
    std::uint64_t runs_ = 0;
};

// Runs its parts one after another. index_ names the current part, the only one started and not
// yet finished; when it equals the number of parts the sequence is done.
class Sequence final : public Composite {
public:
    explicit Sequence(std::vector<ActionPtr> parts) : parts_(std::move(parts)) {}
    void startWithTarget(Node* target) override {
        Composite::startWithTarget(target);
        index_ = 0;
        // Only the first part starts now. The others start when their turn comes, so they read the
        // node's state at that time.
        if (!parts_.empty()) parts_[0]->startWithTarget(target);
    }
    float step(float dt) override {
        // An empty sequence is done from the start and hands back the whole dt, so an outer
        // composite goes on in the same frame.
        if (!target_ || isDone()) return dt;
        const Run run = currentRun();
        for (;;) {
            Action& part = *parts_[index_];
            const float left = part.step(dt);
            // The interruption is tested first, because a part's code may have restarted this
            // sequence and changed index_. Returning 0 then tells the caller that the frame is
            // used up.
            if (interrupted(run) || !part.isDone()) return 0;
            if (++index_ == parts_.size()) return left;
            // The next part is started before the scene check, so if the node left the scene,
            // index_ still points to a started part that can go on when the node returns.
            parts_[index_]->startWithTarget(run.node);
            if (!run.node->isRunning()) return 0; // the part took the node out of the scene
            // For a delay of 0.4 and then a move, a step of 0.5 leaves 0.1 for the move in this
            // same frame.
            dt = left;
        }
    }
    bool isDone() const override { return index_ >= parts_.size(); }
    void stop() override {
        // Earlier parts have finished and later ones have not started, so only the current one
        // needs stopping.
        if (target_ && !isDone()) parts_[index_]->stop();
        Composite::stop();
    }
    ActionPtr clone() const override { return std::make_shared<Sequence>(cloneAll(parts_)); }
    // A part that repeats for ever has an infinite duration and makes the sum infinite.
    float duration() const override {
        float sum = 0;
        for (const auto& p : parts_)
            sum += p->duration();
        return sum;
    }

private:
    std::vector<ActionPtr> parts_;
    std::size_t index_ = 0;
};

class Spawn final : public Composite {
public:
    explicit Spawn(std::vector<ActionPtr> parts) : parts_(std::move(parts)) {}
    void startWithTarget(Node* target) override {
        Composite::startWithTarget(target);
        const Run run = currentRun();
        for (auto& p : parts_) {
            p->startWithTarget(target);
            if (interrupted(run)) return;
        }
        // With no parts it is done at once; otherwise this clears the flag left by an earlier run,
        // as when a repeat starts it again.
        done_ = parts_.empty();
    }
    // Parts share the frame: each gets all of dt, and what is left is what the longest left.
    float step(float dt) override {
        if (!target_ || done_) return dt;
        const Run run = currentRun();
        float left = dt;
        bool allDone = true;
        for (auto& p : parts_) {
            // Parts finished in earlier frames are left out, so they neither run again nor affect
            // the leftover time.
            if (p->isDone()) continue;
            // With dt 0.5 and parts that need 0.2 and 0.4 more, 0.3 and 0.1 are left, and the
            // smaller, 0.1, is handed on.
            left = std::min(left, p->step(dt));
            if (interrupted(run)) return 0;
            allDone = allDone && p->isDone();
        }
        done_ = allDone;
        return done_ ? left : 0;
    }
    bool isDone() const override { return done_; }
    void stop() override {
        // Finished parts are not stopped again. The target test skips parts without a node, such
        // as those not reached when the start loop was cut short.
        if (target_)
            for (auto& p : parts_)
                if (!p->isDone() && p->target()) p->stop();
        Composite::stop();
    }
    ActionPtr clone() const override { return std::make_shared<Spawn>(cloneAll(parts_)); }
    float duration() const override {
        float longest = 0;
        for (const auto& p : parts_)
            longest = std::max(longest, p->duration());
        return longest;
    }

private:
    std::vector<ActionPtr> parts_;
    bool done_ = false;
};

// Runs one inner action object again and again by restarting it, not by cloning it. The inner
// pointer must not be null; the factories see to that.
class Repeat final : public Composite {
public:
    Repeat(ActionPtr inner, unsigned times, bool forever)
        : inner_(std::move(inner)), times_(times), forever_(forever) {}
    void startWithTarget(Node* target) override {
        Composite::startWithTarget(target);
        count_ = 0;
        // With times 0 it is already done, so the inner action is never started and step() returns
        // all of dt.
        if (!isDone()) inner_->startWithTarget(target);
    }
    float step(float dt) override {
        if (!target_ || isDone()) return dt;
        const Run run = currentRun();
        for (;;) {
            const float left = inner_->step(dt);
            if (interrupted(run) || !inner_->isDone()) return 0;
            // The count moves only for a limited repeat. With times 3, the first two ends restart
            // the inner action and the third returns the leftover.
            if (!forever_ && ++count_ == times_) return left;
            // Restarted before the two exits below, so the next frame finds the inner action ready
            // to step.
            inner_->startWithTarget(run.node);
            if (!run.node->isRunning()) return 0;
            // An inner action with no duration would return dt unspent each time round, and this
            // loop would not end.
            if (forever_ && inner_->duration() < SHORTEST_LOOP) return 0;
            dt = left;
        }
    }
    bool isDone() const override { return !forever_ && count_ >= times_; }
    void stop() override {
        if (target_ && !isDone()) inner_->stop();
        Composite::stop();
    }
    ActionPtr clone() const override { return std::make_shared<Repeat>(inner_->clone(), times_, forever_); }
    float duration() const override {
        // Infinity rather than 0 for an endless repeat, so an enclosing one does not mistake it
        // for an action too short to loop.
        return forever_ ? std::numeric_limits<float>::infinity() : float(times_) * inner_->duration();
    }

private:
    ActionPtr inner_;
    unsigned times_;
    bool forever_;
    unsigned count_ = 0;
};

// The composites call their parts without checking for null, so lists pass through here first.
std::vector<ActionPtr> withoutNulls(std::vector<ActionPtr> parts) {
    std::erase(parts, nullptr);
    return parts;
}

} // namespace

// ---- [SECTION] factories -----------------------------------------------------------------------

IntervalPtr moveTo(float duration, Vec2 position) {
    return std::make_shared<MoveTo>(duration, position);
}
IntervalPtr moveBy(float duration, Vec2 delta) {
    return std::make_shared<MoveBy>(duration, delta);
}
IntervalPtr scaleTo(float duration, float scale) {
    return std::make_shared<ScaleTo>(duration, scale, scale);
}
IntervalPtr scaleTo(float duration, float scaleX, float scaleY) {
    return std::make_shared<ScaleTo>(duration, scaleX, scaleY);
}
IntervalPtr rotateTo(float duration, float degreesClockwise) {
    return std::make_shared<Rotate>(duration, degreesClockwise, false);
}
IntervalPtr rotateBy(float duration, float degreesClockwise) {
    return std::make_shared<Rotate>(duration, degreesClockwise, true);
}
IntervalPtr fadeIn(float duration) {
    return fadeTo(duration, 255);
}
IntervalPtr fadeOut(float duration) {
    return fadeTo(duration, 0);
}
IntervalPtr fadeTo(float duration, std::uint8_t opacity) {
    return std::make_shared<FadeTo>(duration, opacity);
}
IntervalPtr tintTo(float duration, Color3B color) {
    return std::make_shared<TintTo>(duration, color);
}
IntervalPtr delay(float duration) {
    return std::make_shared<Delay>(duration);
}
IntervalPtr animate(AnimationPtr animation) {
    return std::make_shared<Animate>(std::move(animation));
}
IntervalPtr easeIn(IntervalPtr inner, float rate) {
    return std::make_shared<EaseIn>(std::move(inner), rate);
}

ActionPtr place(Vec2 position) {
    return std::make_shared<Place>(position);
}
ActionPtr show() {
    return std::make_shared<SetVisible>(true);
}
ActionPtr hide() {
    return std::make_shared<SetVisible>(false);
}
ActionPtr call(std::function<void()> callback) {
    return std::make_shared<Call>(std::move(callback));
}
ActionPtr removeSelf() {
    return std::make_shared<RemoveSelf>();
}

// A list with only null parts becomes an empty sequence, which is done as soon as it starts.
ActionPtr sequence(std::vector<ActionPtr> parts) {
    return std::make_shared<Sequence>(withoutNulls(std::move(parts)));
}
ActionPtr spawn(std::vector<ActionPtr> parts) {
    return std::make_shared<Spawn>(withoutNulls(std::move(parts)));
}
ActionPtr repeat(ActionPtr inner, unsigned times) {
    // Repeat needs an inner action, so a null one gives an empty sequence instead. The explicit
    // vector type selects the list overload.
    if (!inner) return sequence(std::vector<ActionPtr>{});
    return std::make_shared<Repeat>(std::move(inner), times, false);
}
ActionPtr repeatForever(ActionPtr inner) {
    if (!inner) return sequence(std::vector<ActionPtr>{});
    // The count of 0 is not used, because the forever flag is tested before it.
    return std::make_shared<Repeat>(std::move(inner), 0, true);
}

} // namespace pf
