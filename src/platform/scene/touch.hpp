#pragma once
// One-by-one touch listeners. A listener attached to a node is asked on "began" in front-to-back
// draw order while its node is in the running scene (or the overlay); returning true claims the
// touch, and moved / ended / cancelled then go only to the claimants. A swallowing claimant (the
// default) stops the began from reaching the listeners behind it.
//
//   idle --began(claimed)--> tracked --moved*--> tracked --ended|cancelled--> idle

#include "platform/base/geometry.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pf {

class Node;

struct Touch {
    int id = 0;
    Vec2 location;         // world space
    Vec2 previousLocation; // world space, the last event's
    Vec2 startLocation;    // world space, where it began
    Vec2 delta() const { return location - previousLocation; }
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

struct TouchListener {
    std::function<bool(Touch&)> onBegan;
    std::function<void(Touch&)> onMoved;
    std::function<void(Touch&)> onEnded;
    std::function<void(Touch&)> onCancelled;
    bool swallowTouches = true;
    bool enabled = true;
};
using TouchListenerPtr = std::shared_ptr<TouchListener>;

class TouchDispatcher {
public:
    // The listener lives as long as the node and the returned pointer; removing either ends it.
    TouchListenerPtr add(Node* node, TouchListener listener);
    void remove(const TouchListenerPtr& listener);
    void removeAllFor(Node* node);
    void clear();

    void began(int id, Vec2 world);
    void moved(int id, Vec2 world);
    void ended(int id, Vec2 world);
    void cancelled(int id);
    void cancelAll(); // e.g. the application went to the background

    std::size_t listenerCount() const;

    // Told of every touch event as it arrives, before any listener (a play recorder). One at a
    // time; an empty function removes it. clear() keeps it.
    using Observer = std::function<void(TouchPhase, int id, Vec2 world)>;
    void setObserver(Observer observer) { observer_ = std::move(observer); }

private:
    struct Entry {
        std::weak_ptr<Node> node;
        TouchListenerPtr listener;
    };
    struct Tracked {
        int id;
        Touch touch;
        std::vector<std::pair<std::weak_ptr<Node>, TouchListenerPtr>> claimants;
    };
    Tracked* find(int id);
    void finish(int id, Vec2 world, bool cancel);
    void prune();

    std::vector<Entry> entries_;
    std::vector<Tracked> tracked_;
    Observer observer_;
};

} // namespace pf
