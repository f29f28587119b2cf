// One-by-one touch dispatch: claiming, claimant-only delivery and front-to-back order.

#include "platform/scene/director.hpp"
#include "support/harness.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::Harness;

namespace {

struct Recorder {
    std::vector<std::string> events;

    pf::TouchListener listener(const std::string& who, bool claim, bool swallow = true) {
        pf::TouchListener l;
        l.swallowTouches = swallow;
        l.onBegan = [this, who, claim](pf::Touch&) {
            events.push_back(who + " began");
            return claim;
        };
        l.onMoved = [this, who](pf::Touch&) { events.push_back(who + " moved"); };
        l.onEnded = [this, who](pf::Touch&) { events.push_back(who + " ended"); };
        l.onCancelled = [this, who](pf::Touch&) { events.push_back(who + " cancelled"); };
        return l;
    }
};

} // namespace

TEST(Touch, ListenersAreAskedFrontToBackAndOnlyTheClaimantHearsTheRest) {
    Harness h;
    auto scene = pf::Scene::create();
    auto back = pf::Node::create(), front = pf::Node::create(), top = pf::Node::create();
    scene->addChild(front, 5);
    scene->addChild(back, 1);
    front->addChild(top, -1); // drawn before its parent, so behind it
    h.run(scene);
    Recorder r;
    auto& touches = h.director().touches();
    touches.add(back.get(), r.listener("back", true));
    touches.add(top.get(), r.listener("top", false));
    touches.add(front.get(), r.listener("front", false));
    touches.add(scene.get(), r.listener("scene", true));

    h.down({10, 10});
    h.move({20, 20});
    h.up({20, 20});
    EXPECT_EQ(r.events, (std::vector<std::string>{"front began", "top began", "back began", "back moved",
                                                  "back ended"}));
}

TEST(Touch, ANonSwallowingClaimLetsTheTouchReachListenersBehind) {
    Harness h;
    auto scene = pf::Scene::create();
    auto node = pf::Node::create();
    scene->addChild(node);
    h.run(scene);
    Recorder r;
    h.director().touches().add(node.get(), r.listener("node", true, false));
    h.director().touches().add(scene.get(), r.listener("scene", true));
    h.down({0, 0});
    h.cancel();
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"node began", "scene began", "node cancelled", "scene cancelled"}));
}

TEST(Touch, HiddenOrRemovedNodesAreNotAskedAndDeadNodesDropTheirListeners) {
    Harness h;
    auto scene = pf::Scene::create();
    auto hidden = pf::Node::create(), removed = pf::Node::create();
    scene->addChild(hidden);
    scene->addChild(removed);
    h.run(scene);
    Recorder r;
    h.director().touches().add(hidden.get(), r.listener("hidden", true));
    h.director().touches().add(removed.get(), r.listener("removed", true));
    hidden->setVisible(false);
    removed->removeFromParent();
    h.tap({0, 0});
    EXPECT_TRUE(r.events.empty());
    removed.reset();
    h.tap({0, 0});
    EXPECT_EQ(h.director().touches().listenerCount(), 1u);
}

TEST(Touch, AClaimantRemovedMidTouchGetsNothingMore) {
    Harness h;
    auto scene = pf::Scene::create();
    auto node = pf::Node::create();
    scene->addChild(node);
    h.run(scene);
    Recorder r;
    auto l = r.listener("node", true);
    l.onMoved = [&](pf::Touch&) {
        r.events.push_back("node moved");
        node->removeFromParent();
    };
    h.director().touches().add(node.get(), l);
    h.down({0, 0});
    h.move({1, 1});
    h.move({2, 2});
    h.up({2, 2});
    EXPECT_EQ(r.events, (std::vector<std::string>{"node began", "node moved"}));
}
