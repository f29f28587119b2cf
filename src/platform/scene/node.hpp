#pragma once
// The scene-graph node: children with z-order, transform, colour and opacity (optionally cascading),
// name and tag lookup, and the timers and actions that run on it.
//
// Nodes are always owned through shared pointers (make them with Node::create() or make_shared);
// the parent owns its children. Timers and actions live on their node and die with it; they run
// only while the node is part of the running scene (isRunning()).
//
// [SECTION] tree      [SECTION] transform      [SECTION] colour      [SECTION] timers and actions

#include "platform/base/geometry.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class Node;
class Action;
class RenderBackend;
using NodePtr = std::shared_ptr<Node>;
using ActionPtr = std::shared_ptr<Action>;

class Node : public std::enable_shared_from_this<Node> {
public:
    static constexpr int NO_TAG = -1;
    static constexpr int REPEAT_FOREVER = -1;

    static NodePtr create() { return std::make_shared<Node>(); }
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // [SECTION] tree
    void addChild(const NodePtr& child);
    void addChild(const NodePtr& child, int z);
    void addChild(const NodePtr& child, int z, int tag);
    void addChild(const NodePtr& child, int z, const std::string& name);
    void removeFromParent();
    void removeChild(Node* child);
    void removeChildByTag(int tag);
    void removeAllChildren();
    Node* parent() const { return parent_; }
    const std::vector<NodePtr>& children() const { return children_; }
    Node* getChildByName(const std::string& name) const; // direct children only
    Node* getChildByTag(int tag) const;                  // direct children only
    // The first node named `name`, this one included, depth first in child order (a parent before
    // its children). With `visibleOnly` a hidden node and all below it are passed over.
    Node* findByName(const std::string& name, bool visibleOnly = false);
    NodePtr sharedFromThis() { return shared_from_this(); }

    // The kind of node the state dump shows ("Sprite", "Button", "Text"...); widgets override it.
    virtual std::string typeName() const { return "Node"; }
    void setName(const std::string& name) { name_ = name; }
    const std::string& name() const { return name_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void setLocalZOrder(int z);
    int localZOrder() const { return z_; }

    // [SECTION] transform
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    Vec2 position() const { return position_; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) {
        scaleX_ = sx;
        scaleY_ = sy;
    }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float scale() const { return scaleX_; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    void setRotation(float degreesClockwise) { rotation_ = degreesClockwise; }
    float rotation() const { return rotation_; }
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 anchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size contentSize() const { return contentSize_; }
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Visible itself and every ancestor visible.
    bool isVisibleInTree() const;

    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    Vec2 worldPosition() const; // the node's position point in world space
    Rect boundingBox() const;   // the content rectangle in the parent's space (axis-aligned)
    Rect worldBoundingBox() const;

    // [SECTION] colour
    void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t opacity() const { return opacity_; }
    void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }
    // With cascading on, the node passes its opacity / colour down to its children.
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }
    // What is drawn: own value times what cascading ancestors pass down.
    std::uint8_t displayedOpacity() const;
    Color3B displayedColor() const;

    // [SECTION] timers and actions
    using Callback = std::function<void()>;
    using TickCallback = std::function<void(float dt)>;

    // One-shot timer; scheduling again under the same key replaces the pending one.
    void scheduleOnce(Callback callback, float delay, const std::string& key);
    // Repeating timer every `interval` seconds (0: every frame), after `delay`, `repeat` extra
    // times after the first (REPEAT_FOREVER for no end). The same key replaces a running one.
    void schedule(TickCallback callback, float interval, const std::string& key, int repeat = REPEAT_FOREVER,
                  float delay = 0);
    void unschedule(const std::string& key);
    void unscheduleAllCallbacks(); // timers and the per-frame update
    bool isScheduled(const std::string& key) const;
    // The keys of the timers pending on this node, in the order they were scheduled.
    std::vector<std::string> scheduledKeys() const;
    // Per-frame update(dt), after actions and before timers.
    void scheduleUpdate();
    void unscheduleUpdate();
    bool isUpdateScheduled() const { return updateScheduled_; }
    virtual void update(float /*dt*/) {}

    Action* runAction(const ActionPtr& action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    Action* getActionByTag(int tag) const;
    std::size_t numberOfRunningActions() const;

    // Part of the running scene: timers, actions and touch listeners are live.
    bool isRunning() const { return running_; }
    // Called when the node joins / leaves the running scene. Overrides must call the base.
    virtual void onEnter();
    virtual void onExit();

    // Drawing: the node's own content. Children are drawn by visit(); draw never changes state.
    virtual void draw(RenderBackend& renderer, const Affine& world, std::uint8_t opacity, Color3B color);
    void visit(RenderBackend& renderer, const Affine& parentWorld, std::uint8_t parentOpacity,
               Color3B parentColor);

    // Frame stepping, called by the director for every node with work (internal).
    void stepActions(float dt);
    void stepTimers(float dt);
    bool hasWork() const;
    void clearRegistration() { registered_ = false; }
    // Registered nodes that died since the last call, so the director drops its stale entries at
    // once rather than holding their memory until its next frame (internal).
    static int takeDeadWorkers();
    // What the layout loader keeps for this node (its pin, the design size of a loaded root); it
    // dies with the node (internal).
    std::shared_ptr<void>& layoutData() { return layoutData_; }
    const std::shared_ptr<void>& layoutData() const { return layoutData_; }
    std::uint64_t arrivalOrder() const { return arrival_; }

private:
    struct Timer;
    void addTimer(std::shared_ptr<Timer> timer);
    void registerWork();
    void setParent(Node* p) { parent_ = p; }
    void insertChild(const NodePtr& child, int z);

    Node* parent_ = nullptr;
    std::vector<NodePtr> children_;
    std::string name_;
    int tag_ = NO_TAG;
    int z_ = 0;
    std::uint64_t arrival_ = 0;

    Vec2 position_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    Vec2 anchor_{0, 0};
    Size contentSize_;
    bool visible_ = true;

    std::uint8_t opacity_ = 255;
    Color3B color_ = Color3B::white();
    bool cascadeOpacity_ = false;
    bool cascadeColor_ = false;

    bool running_ = false;
    bool updateScheduled_ = false;
    bool registered_ = false;
    std::vector<std::shared_ptr<Timer>> timers_;
    std::vector<ActionPtr> actions_;
    // Reused for the per-frame copies the steps iterate, so a frame allocates nothing; a nested
    // step finds them taken (moved out) and makes its own.
    std::vector<std::shared_ptr<Timer>> timerSnapshot_;
    std::vector<ActionPtr> actionSnapshot_;
    std::shared_ptr<void> layoutData_;
};

} // namespace pf
