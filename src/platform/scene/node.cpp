/*
 * Keeps a scene tree: parent links, child lists sorted by z, transforms, inherited colour and
 * opacity, and the timers and actions that run on a node. A parent owns its children through
 * shared pointers, while the link upwards is a plain pointer that removal and destruction clear.
 * onEnter and onExit pass the running state down a subtree, and stepping stops on a node that is
 * not running. Drawing carries transform and colours downwards, whereas the world and displayed
 * getters climb the parents on demand. Callbacks may reshape the lists, so most loops that call
 * out work on a copy or a list moved aside.
 */
#include "platform/scene/node.hpp"

#include "platform/base/log.hpp"
#include "platform/scene/action.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/render.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

namespace pf {
namespace {

constexpr double TIME_EPSILON = 1e-5; // see action.cpp
// Numbers nodes in order of construction; a plain counter, so constructing nodes on several
// threads at once would be a data race.
std::uint64_t nextArrival = 1;

} // namespace

// Held by shared pointer in both timers_ and the snapshot stepTimers walks, so a cancel reaches a
// timer whose turn is still to come.
struct Node::Timer {
    std::string key;
    TickCallback callback;
    double interval = 0;
    // Wait before the first firing; at 0 or less the first firing waits for the interval instead.
    double delay = 0;
    int repeatsLeft = 0; // firings left after the first; REPEAT_FOREVER for none
    bool once = false;
    bool firstDone = false;
    bool cancelled = false;
    double elapsed = 0;
};

Node::Node() : arrival_(nextArrival++) {}

namespace {
int deadWorkers = 0; // game thread only
} // namespace

// Reading resets the count, so each destroyed worker is reported once.
int Node::takeDeadWorkers() {
    return std::exchange(deadWorkers, 0);
}

Node::~Node() {
    // Children, actions and timers can be held by others and outlive this node, so each is cut
    // loose: no parent left dangling, no action running on, no timer firing from a snapshot.
    if (registered_) ++deadWorkers;
    for (auto& child : children_)
        child->setParent(nullptr);
    for (auto& action : actions_)
        action->stop();
    for (auto& timer : timers_)
        timer->cancelled = true;
}

// ---- tree ------------------------------------------------------------------------------------

void Node::insertChild(const NodePtr& child, int z) {
    child->z_ = z;
    // upper_bound puts the child after siblings of equal z, so those stay in order of insertion.
    // It relies on the list being sorted, which is why z_ of an attached node may change only by
    // taking it out and inserting it again.
    auto pos = std::upper_bound(children_.begin(), children_.end(), z,
                                [](int value, const NodePtr& n) { return value < n->z_; });
    children_.insert(pos, child);
}

void Node::addChild(const NodePtr& child) {
    addChild(child, child ? child->z_ : 0);
}

void Node::addChild(const NodePtr& child, int z) {
    if (!child || child.get() == this) return;
    // A child is not moved over from another parent; remove it there first.
    if (child->parent_) {
        Log::error("addChild: node '" + child->name_ + "' already has a parent");
        return;
    }
    // The parent is set and the child is in the list before onEnter, so the callback finds itself
    // attached.
    child->setParent(this);
    insertChild(child, z);
    if (running_) child->onEnter();
}

void Node::addChild(const NodePtr& child, int z, int tag) {
    // Set ahead of addChild, so that onEnter already sees the tag.
    if (child) child->tag_ = tag;
    addChild(child, z);
}

void Node::addChild(const NodePtr& child, int z, const std::string& name) {
    if (child) child->name_ = name;
    addChild(child, z);
}

// The parent may hold the last reference, in which case the node is gone when this returns.
void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

void Node::removeChild(Node* child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const NodePtr& n) { return n.get() == child; });
    if (it == children_.end()) return;
    NodePtr keep = *it; // alive until we are done with it, even inside its own callback
    if (keep->running_) keep->onExit();
    // onExit may itself have reshaped our children: look again.
    it = std::find(children_.begin(), children_.end(), keep);
    if (it != children_.end()) children_.erase(it);
    keep->setParent(nullptr);
}

void Node::removeChildByTag(int tag) {
    if (Node* child = getChildByTag(tag)) removeChild(child);
}

void Node::removeAllChildren() {
    // The list is moved out first, so a child added from within an onExit goes into the new list
    // and survives.
    auto old = std::move(children_);
    children_.clear();
    for (auto& child : old) {
        if (child->running_) child->onExit();
        child->setParent(nullptr);
    }
}

Node* Node::getChildByName(const std::string& name) const {
    for (const auto& child : children_)
        if (child->name_ == name) return child.get();
    return nullptr;
}

// Searches this node and then its subtree, depth first in child order. With visibleOnly a hidden
// node hides everything below it from the search.
Node* Node::findByName(const std::string& name, bool visibleOnly) {
    if (visibleOnly && !visible_) return nullptr;
    if (name_ == name) return this;
    for (const auto& child : children_)
        if (Node* found = child->findByName(name, visibleOnly)) return found;
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (const auto& child : children_)
        if (child->tag_ == tag) return child.get();
    return nullptr;
}

void Node::setLocalZOrder(int z) {
    if (!parent_) {
        z_ = z;
        return;
    }
    auto& siblings = parent_->children_;
    auto it =
        std::find_if(siblings.begin(), siblings.end(), [&](const NodePtr& n) { return n.get() == this; });
    // Happens while removeAllChildren runs an onExit: the parent is still set, but its list is
    // already empty. The z is then left alone.
    if (it == siblings.end()) return;
    NodePtr self = *it;
    siblings.erase(it);
    // Inserting again puts the node behind siblings of equal z, even when z does not change:
    // calling this with 0 on the first of two nodes at 0 makes it the second.
    parent_->insertChild(self, z);
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->visible_) return false;
    return true;
}

// ---- transform -------------------------------------------------------------------------------

Affine Node::nodeToParentTransform() const {
    // Positive angles turn clockwise with y upwards: at 90 degrees b is -1 and c is 1, so the
    // point (1, 0) goes to (0, -1).
    const double radians = rotation_ * std::numbers::pi / 180.0;
    const float cosR = static_cast<float>(std::cos(radians));
    const float sinR = static_cast<float>(std::sin(radians));
    Affine t;
    t.a = cosR * scaleX_;
    t.b = -sinR * scaleX_;
    t.c = sinR * scaleY_;
    t.d = cosR * scaleY_;
    const float ax = anchor_.x * contentSize_.width;
    const float ay = anchor_.y * contentSize_.height;
    // Chosen so that the anchor lands on position_. A 100 by 50 node with anchor (0.5, 0.5) at
    // (200, 100), neither scaled nor turned, gets tx 150 and ty 75.
    t.tx = position_.x - (t.a * ax + t.c * ay);
    t.ty = position_.y - (t.b * ax + t.d * ay);
    return t;
}

Affine Node::nodeToWorldTransform() const {
    Affine t = nodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_)
        t = p->nodeToParentTransform() * t;
    return t;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    return nodeToWorldTransform().inverse().apply(world);
}
Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().apply(local);
}

Vec2 Node::worldPosition() const {
    // The position is given in the parent's space, so it is the parent's transform that applies;
    // the result is where the anchor is, not a corner.
    return parent_ ? parent_->convertToWorldSpace(position_) : position_;
}

namespace {
Rect boundsOf(const Affine& t, Size s) {
    // All four corners are needed because a turned rectangle can have its extremes at any of them:
    // 100 by 50 turned by 90 degrees gives 50 by 100.
    const Vec2 pts[4] = {t.apply({0, 0}), t.apply({s.width, 0}), t.apply({s.width, s.height}),
                         t.apply({0, s.height})};
    float minX = pts[0].x, maxX = pts[0].x, minY = pts[0].y, maxY = pts[0].y;
    for (const auto& p : pts) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    return {minX, minY, maxX - minX, maxY - minY};
}
} // namespace

Rect Node::boundingBox() const {
    return boundsOf(nodeToParentTransform(), contentSize_);
}
Rect Node::worldBoundingBox() const {
    return boundsOf(nodeToWorldTransform(), contentSize_);
}

// ---- colour ----------------------------------------------------------------------------------

std::uint8_t Node::displayedOpacity() const {
    unsigned value = opacity_;
    // The climb ends at the first parent that does not cascade, so neither that parent nor those
    // above it count. Opacity 128 under a cascading 128 gives 128 * 128 / 255 = 64, rounded down.
    for (const Node* p = parent_; p && p->cascadeOpacity_; p = p->parent_)
        value = value * p->opacity_ / 255;
    return static_cast<std::uint8_t>(value);
}

Color3B Node::displayedColor() const {
    unsigned r = color_.r, g = color_.g, b = color_.b;
    for (const Node* p = parent_; p && p->cascadeColor_; p = p->parent_) {
        r = r * p->color_.r / 255;
        g = g * p->color_.g / 255;
        b = b * p->color_.b / 255;
    }
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

// ---- lifecycle and drawing -------------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    auto copy = children_;
    // A callback may have removed a sibling or added one that has already entered; the two checks
    // skip both.
    for (auto& child : copy)
        if (child->parent_ == this && !child->running_) child->onEnter();
}

void Node::onExit() {
    running_ = false;
    auto copy = children_;
    for (auto& child : copy)
        if (child->parent_ == this && child->running_) child->onExit();
}

void Node::draw(RenderBackend&, const Affine&, std::uint8_t, Color3B) {}

void Node::visit(RenderBackend& renderer, const Affine& parentWorld, std::uint8_t parentOpacity,
                 Color3B parentColor) {
    if (!visible_) return;
    const Affine world = parentWorld * nodeToParentTransform();
    const std::uint8_t opacity = static_cast<std::uint8_t>(unsigned(opacity_) * parentOpacity / 255);
    const Color3B color{static_cast<std::uint8_t>(unsigned(color_.r) * parentColor.r / 255),
                        static_cast<std::uint8_t>(unsigned(color_.g) * parentColor.g / 255),
                        static_cast<std::uint8_t>(unsigned(color_.b) * parentColor.b / 255)};
    // A node that does not cascade hands down full opacity and white, so its children start afresh
    // while it still draws with its own values.
    const std::uint8_t passOpacity = cascadeOpacity_ ? opacity : 255;
    const Color3B passColor = cascadeColor_ ? color : Color3B::white();
    std::size_t i = 0;
    // Children with negative z are drawn beneath the node, the others on top. The index carries on
    // after draw, which works because the list is sorted by z.
    for (; i < children_.size() && children_[i]->z_ < 0; ++i)
        children_[i]->visit(renderer, world, passOpacity, passColor);
    draw(renderer, world, opacity, color);
    for (; i < children_.size(); ++i)
        children_[i]->visit(renderer, world, passOpacity, passColor);
}

// ---- timers ----------------------------------------------------------------------------------

void Node::registerWork() {
    if (registered_) return;
    // Inside a constructor weak_from_this is still empty, so timers and actions have to be started
    // once the node is owned.
    auto self = weak_from_this();
    if (self.expired()) {
        Log::error("timers and actions need a node owned by a shared pointer ('" + name_ + "')");
        return;
    }
    registered_ = true;
    Director::instance().addWorker(self);
}

bool Node::hasWork() const {
    return updateScheduled_ || !timers_.empty() || !actions_.empty();
}

void Node::addTimer(std::shared_ptr<Timer> timer) {
    // One timer per key: a new one replaces the old.
    unschedule(timer->key);
    timers_.push_back(std::move(timer));
    registerWork();
}

void Node::scheduleOnce(Callback callback, float delay, const std::string& key) {
    auto t = std::make_shared<Timer>();
    t->key = key;
    t->callback = [cb = std::move(callback)](float) { cb(); };
    t->delay = delay;
    // stepTimers falls back to the interval when the delay is 0, so both hold the same wait; with
    // 0 the timer fires on the next step.
    t->interval = delay;
    t->once = true;
    addTimer(std::move(t));
}

void Node::schedule(TickCallback callback, float interval, const std::string& key, int repeat, float delay) {
    auto t = std::make_shared<Timer>();
    t->key = key;
    t->callback = std::move(callback);
    t->interval = interval < 0 ? 0 : interval;
    t->delay = delay;
    // Counts firings after the first: with 3 the timer fires four times. An interval of 0 fires on
    // each step.
    t->repeatsLeft = repeat;
    addTimer(std::move(t));
}

void Node::unschedule(const std::string& key) {
    // Flagged before being erased, because a running stepTimers may still hold the timer in its
    // snapshot.
    for (auto& t : timers_)
        if (t->key == key) t->cancelled = true;
    std::erase_if(timers_, [](const auto& t) { return t->cancelled; });
}

void Node::unscheduleAllCallbacks() {
    for (auto& t : timers_)
        t->cancelled = true;
    timers_.clear();
    updateScheduled_ = false;
}

bool Node::isScheduled(const std::string& key) const {
    return std::any_of(timers_.begin(), timers_.end(), [&](const auto& t) { return t->key == key; });
}

std::vector<std::string> Node::scheduledKeys() const {
    std::vector<std::string> keys;
    for (const auto& t : timers_)
        keys.push_back(t->key);
    return keys;
}

void Node::scheduleUpdate() {
    updateScheduled_ = true;
    registerWork();
}

void Node::unscheduleUpdate() {
    updateScheduled_ = false;
}

void Node::stepTimers(float dt) {
    // Callbacks may schedule or cancel freely: iterate a copy.
    auto snapshot = std::move(timerSnapshot_);
    snapshot.assign(timers_.begin(), timers_.end());
    for (auto& t : snapshot) {
        if (t->cancelled) continue;
        if (!running_) break;
        t->elapsed += dt;
        const double due = t->firstDone ? t->interval : (t->delay > 0 ? t->delay : t->interval);
        // The tolerance lets summed steps that fall a hair short count as due: 0.999995 passes for
        // 1.0 instead of waiting another frame.
        if (t->elapsed + TIME_EPSILON < due) continue;
        // The callback is told the time it waited for, or the step if that was longer: a timer
        // with interval 0 gets dt.
        const double fired = std::max(due, static_cast<double>(dt));
        // Time left over counts towards the next firing but is capped at one interval. With
        // interval 0.1 and a step of 0.25 the timer fires once and keeps 0.1 of the 0.15 left, so
        // a long frame cannot pile up a burst.
        t->elapsed = std::min(std::max(0.0, t->elapsed - due), t->interval);
        t->firstDone = true;
        bool last = t->once;
        if (!t->once && t->repeatsLeft != REPEAT_FOREVER) last = t->repeatsLeft-- == 0;
        if (last) {
            // A finished timer leaves the list before its callback runs, so the callback can
            // schedule the same key again without the new timer being lost.
            t->cancelled = true;
            std::erase_if(timers_, [&](const auto& x) { return x == t; });
        }
        auto callback = t->callback; // the timer may be replaced inside its own callback
        callback(static_cast<float>(fired));
    }
    // Drops the references but keeps the storage for the next step.
    snapshot.clear();
    timerSnapshot_ = std::move(snapshot);
}

// ---- actions ---------------------------------------------------------------------------------

Action* Node::runAction(const ActionPtr& action) {
    if (!action) return nullptr;
    // The node keeps the action alive; the pointer returned does not own it.
    action->startWithTarget(this);
    actions_.push_back(action);
    registerWork();
    return action.get();
}

void Node::stopAllActions() {
    // As with removeAllChildren, an action started while the old ones stop lands in the new list
    // and is kept.
    auto old = std::move(actions_);
    actions_.clear();
    for (auto& a : old)
        a->stop();
}

void Node::stopAction(Action* action) {
    auto it =
        std::find_if(actions_.begin(), actions_.end(), [&](const ActionPtr& a) { return a.get() == action; });
    if (it == actions_.end()) return;
    // Keeps the action alive through stop after the list has let go of it.
    ActionPtr keep = *it;
    actions_.erase(it);
    keep->stop();
}

void Node::stopActionByTag(int tag) {
    if (Action* a = getActionByTag(tag)) stopAction(a);
}

Action* Node::getActionByTag(int tag) const {
    // An action that finished in the current step may still be in the list, so done ones are
    // passed over.
    for (const auto& a : actions_)
        if (a->tag() == tag && !a->isDone()) return a.get();
    return nullptr;
}

std::size_t Node::numberOfRunningActions() const {
    return actions_.size();
}

void Node::stepActions(float dt) {
    auto snapshot = std::move(actionSnapshot_);
    snapshot.assign(actions_.begin(), actions_.end());
    for (auto& a : snapshot) {
        if (!running_) break;
        if (a->target() != this) continue; // stopped meanwhile
        a->step(dt);
        if (a->isDone()) {
            // Looked up afresh, since the step may have changed the list or already removed the
            // action.
            auto it = std::find(actions_.begin(), actions_.end(), a);
            if (it != actions_.end()) actions_.erase(it);
        }
    }
    snapshot.clear();
    actionSnapshot_ = std::move(snapshot);
}

} // namespace pf
