/*
 * Takes touch events by id and hands them to the listeners attached to nodes. began asks the
 * listeners in turn and stores the touch only if one claims it; moved and finish then look it up
 * by id, so later events of an unclaimed touch end at the observer. Nodes are held weakly and
 * locked for each event, so a claim does not keep its node alive. Handlers may add or remove
 * listeners while they run, so the loops that call them walk local lists.
 */
#include "platform/scene/touch.hpp"

#include "platform/scene/director.hpp"

#include <algorithm>
#include <unordered_map>

namespace pf {

TouchListenerPtr TouchDispatcher::add(Node* node, TouchListener listener) {
    auto ptr = std::make_shared<TouchListener>(std::move(listener));
    // A null node registers nothing, yet the caller still gets a non-null pointer that remove
    // accepts.
    if (!node) return ptr;
    entries_.push_back({node->weak_from_this(), ptr});
    return ptr;
}

void TouchDispatcher::remove(const TouchListenerPtr& listener) {
    std::erase_if(entries_, [&](const Entry& e) { return e.listener == listener; });
    // A touch in progress forgets the listener too, so its later events, the end included, no
    // longer reach it.
    for (auto& t : tracked_)
        std::erase_if(t.claimants, [&](const auto& c) { return c.second == listener; });
}

void TouchDispatcher::removeAllFor(Node* node) {
    std::erase_if(entries_, [&](const Entry& e) {
        auto n = e.node.lock();
        return !n || n.get() == node;
    });
}

void TouchDispatcher::clear() {
    entries_.clear();
    tracked_.clear();
}

std::size_t TouchDispatcher::listenerCount() const {
    return entries_.size();
}

void TouchDispatcher::prune() {
    std::erase_if(entries_, [](const Entry& e) { return e.node.expired(); });
}

TouchDispatcher::Tracked* TouchDispatcher::find(int id) {
    for (auto& t : tracked_)
        if (t.id == id) return &t;
    return nullptr;
}

void TouchDispatcher::began(int id, Vec2 world) {
    prune();
    if (find(id)) cancelled(id); // a lost "up": end the old touch first
    if (observer_) observer_(TouchPhase::Began, id, world);
    // All three locations start equal, so delta() is zero in onBegan.
    Tracked tracked{id, Touch{id, world, world, world}, {}};

    // Front to back: the later a node is drawn, the earlier it is asked.
    std::unordered_map<const Node*, std::size_t> order;
    auto drawn = Director::instance().drawOrder();
    for (std::size_t i = 0; i < drawn.size(); ++i)
        order[drawn[i]] = i;
    struct Candidate {
        std::size_t order;
        std::size_t added;
        std::shared_ptr<Node> node;
        TouchListenerPtr listener;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto node = entries_[i].node.lock();
        if (!node || !node->isRunning() || !entries_[i].listener->enabled) continue;
        auto it = order.find(node.get());
        if (it == order.end()) continue;
        candidates.push_back({it->second, i, std::move(node), entries_[i].listener});
    }
    // Same node: the listener added last is asked first, as it was put on top.
    std::sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        // Draw positions 2, 7, 7 with entry indexes 0, 1, 3 are asked as (7, 3), (7, 1), (2, 0).
        return a.order != b.order ? a.order > b.order : a.added > b.added;
    });

    for (auto& c : candidates) {
        // Tested again here because a handler called earlier in this loop may have disabled the
        // listener or stopped its node.
        if (!c.listener->enabled || !c.node->isRunning() || !c.listener->onBegan) continue;
        // A fresh copy for each listener: what one handler changes in it does not reach the next.
        Touch touch = tracked.touch;
        if (!c.listener->onBegan(touch)) continue;
        tracked.claimants.emplace_back(c.node, c.listener);
        if (c.listener->swallowTouches) break;
    }
    if (!tracked.claimants.empty()) tracked_.push_back(std::move(tracked));
}

void TouchDispatcher::moved(int id, Vec2 world) {
    if (observer_) observer_(TouchPhase::Moved, id, world);
    Tracked* t = find(id);
    if (!t) return;
    // Must come before the new location is stored: a move from (10, 10) to (14, 10) then gives a
    // delta of (4, 0).
    t->touch.previousLocation = t->touch.location;
    t->touch.location = world;
    auto claimants = t->claimants; // handlers may remove listeners
    Touch touch = t->touch;
    for (auto& [weakNode, listener] : claimants) {
        auto node = weakNode.lock();
        if (node && node->isRunning() && listener->onMoved) listener->onMoved(touch);
    }
}

void TouchDispatcher::finish(int id, Vec2 world, bool cancel) {
    auto it = std::find_if(tracked_.begin(), tracked_.end(), [&](const Tracked& t) { return t.id == id; });
    if (it == tracked_.end()) return;
    // Taken out of the list before any handler runs, so a handler may begin the same id again or
    // call cancelAll without meeting this touch twice. It also shortens the list on each pass of
    // cancelAll, which lets that loop end.
    Tracked t = std::move(*it);
    tracked_.erase(it);
    if (!cancel) {
        t.touch.previousLocation = t.touch.location;
        t.touch.location = world;
    }
    for (auto& [weakNode, listener] : t.claimants) {
        auto node = weakNode.lock();
        if (!node || !node->isRunning()) continue;
        Touch touch = t.touch;
        if (cancel && listener->onCancelled) listener->onCancelled(touch);
        if (!cancel && listener->onEnded) listener->onEnded(touch);
    }
}

void TouchDispatcher::ended(int id, Vec2 world) {
    if (observer_) observer_(TouchPhase::Ended, id, world);
    finish(id, world, false);
}

void TouchDispatcher::cancelled(int id) {
    if (observer_) observer_(TouchPhase::Cancelled, id, {});
    Tracked* t = find(id);
    if (t) finish(id, t->touch.location, true);
}

void TouchDispatcher::cancelAll() {
    while (!tracked_.empty())
        cancelled(tracked_.front().id);
}

} // namespace pf
