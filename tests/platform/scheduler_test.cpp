// Timers and scene lifecycle as the game relies on them.

#include "platform/scene/director.hpp"
#include "support/harness.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::Harness;

namespace {

struct RecordingScene : pf::Scene {
    std::vector<std::string>* log = nullptr;
    std::string id;
    void onShown() override { log->push_back(id + " shown"); }
    void onHidden() override { log->push_back(id + " hidden"); }
};

std::shared_ptr<RecordingScene> recordingScene(std::vector<std::string>& log, std::string id) {
    auto s = std::make_shared<RecordingScene>();
    s->log = &log;
    s->id = std::move(id);
    return s;
}

} // namespace

TEST(Timers, SameKeyReplacesThePendingOneAndTheNewestWins) {
    Harness h;
    auto scene = pf::Scene::create();
    h.run(scene);
    std::vector<int> fired;
    scene->scheduleOnce([&] { fired.push_back(1); }, 0.1f, "eliminate");
    h.advance(0.05f);
    scene->scheduleOnce([&] { fired.push_back(2); }, 0.15f, "eliminate");
    h.advance(0.1f); // the first would have fired here
    EXPECT_TRUE(fired.empty());
    h.advance(0.05f);
    EXPECT_EQ(fired, std::vector<int>{2});
    h.advance(1.0f);
    EXPECT_EQ(fired, std::vector<int>{2});
}

TEST(Timers, CancelByKeyAndCancelAllWorkFromInsideACallback) {
    Harness h;
    auto scene = pf::Scene::create();
    h.run(scene);
    int other = 0, ticks = 0;
    scene->scheduleOnce([&] { scene->unschedule("other"); }, 0.1f, "canceller");
    scene->scheduleOnce([&] { ++other; }, 0.2f, "other");
    scene->schedule(
        [&](float) {
            if (++ticks == 3) scene->unscheduleAllCallbacks();
        },
        0.05f, "tick");
    scene->scheduleOnce([&] { ++other; }, 0.5f, "late");
    h.advance(1.0f);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(scene->isScheduled("late"));
}

TEST(Timers, RepeatingTimerKeepsItsRhythmAndRepeatCount) {
    Harness h;
    auto scene = pf::Scene::create();
    h.run(scene);
    std::vector<std::uint64_t> at;
    scene->schedule([&](float) { at.push_back(h.director().frameCount()); }, 0.05f, "roll", 2);
    h.advance(1.0f);
    // Every three frames of 1/60 s, three times in all (the first plus two repeats).
    EXPECT_EQ(at, (std::vector<std::uint64_t>{3, 6, 9}));
}

TEST(Timers, ACoveredSceneIsFrozenUntilShownAgain) {
    std::vector<std::string> log; // outlives the harness, which hides the last scene
    Harness h;
    auto below = recordingScene(log, "below");
    h.run(below);
    int updates = 0, timer = 0;
    struct Counting : pf::Node {
        int* n;
        void update(float) override { ++*n; }
    };
    auto counter = std::make_shared<Counting>();
    counter->n = &updates;
    below->addChild(counter);
    counter->scheduleUpdate();
    below->scheduleOnce([&] { ++timer; }, 0.5f, "later");
    h.frames(6);
    EXPECT_EQ(updates, 6);

    auto above = recordingScene(log, "above");
    h.push(above);
    h.advance(2.0f);
    EXPECT_EQ(updates, 6);
    EXPECT_EQ(timer, 0);

    h.director().popScene();
    h.frame(); // the pop takes effect at the start of this frame, which then runs it
    EXPECT_EQ(updates, 7);
    h.advance(0.5f);
    EXPECT_EQ(timer, 1);
    EXPECT_EQ(log, (std::vector<std::string>{"below shown", "below hidden", "above shown", "above hidden",
                                             "below shown"}));
}

TEST(Timers, AStoppedLoopRunsNothingUntilRestarted) {
    Harness h;
    auto scene = pf::Scene::create();
    h.run(scene);
    int fired = 0;
    scene->scheduleOnce([&] { ++fired; }, 0.1f, "t");
    h.director().stopAnimation();
    h.advance(1.0f);
    EXPECT_EQ(fired, 0);
    h.director().startAnimation();
    h.advance(0.1f);
    EXPECT_EQ(fired, 1);
}

// The overlay lives on through a reset (a phone activity made again, a tab restarted): timers it
// gets afterwards run as its first ones did.
TEST(Timers, TheOverlaysTimersRunAgainAfterAReset) {
    Harness h;
    h.run(pf::Scene::create());
    int before = 0, after = 0;
    h.director().overlay().schedule([&](float) { ++before; }, 0, "tick");
    h.frames(3);
    EXPECT_EQ(before, 3);
    h.restart();
    h.run(pf::Scene::create());
    h.director().overlay().schedule([&](float) { ++after; }, 0, "tick");
    h.frames(3);
    EXPECT_EQ(before, 3) << "the reset cancelled the first";
    EXPECT_EQ(after, 3);
}

TEST(Timers, ANodeRemovedInsideItsOwnCallbackSkipsNoOtherCallback) {
    Harness h;
    auto scene = pf::Scene::create();
    h.run(scene);
    auto parent = pf::Node::create();
    auto child = pf::Node::create();
    auto bystander = pf::Node::create();
    scene->addChild(parent);
    parent->addChild(child);
    scene->addChild(bystander);
    int childFired = 0, bystanderFired = 0;
    // The child's own callback removes its parent; the last reference to both goes with it.
    child->scheduleOnce(
        [&, raw = parent.get()] {
            ++childFired;
            raw->removeFromParent();
        },
        0.1f, "gone");
    child->scheduleOnce([&] { ++childFired; }, 0.1f, "second");
    bystander->scheduleOnce([&] { ++bystanderFired; }, 0.1f, "b");
    parent.reset();
    child.reset();
    h.advance(0.2f);
    EXPECT_EQ(childFired, 1); // its other timer died with it
    EXPECT_EQ(bystanderFired, 1);
}

TEST(DesignResolution, PolicyAndVisibleSizeFollowTheFrameRatio) {
    struct Case {
        pf::Size frame;
        pf::ResolutionPolicy policy;
        pf::Size visible;
    };
    const Case cases[] = {
        {{1080, 1920}, pf::ResolutionPolicy::FixedHeight, {985, 1750}}, // 984.375 rounded up
        {{1080, 2340}, pf::ResolutionPolicy::FixedWidth, {984, 2132}},
        {{1536, 2048}, pf::ResolutionPolicy::FixedHeight, {1313, 1750}},
        {{984, 1750}, pf::ResolutionPolicy::FixedHeight, {984, 1750}},
    };
    for (const auto& c : cases) {
        const pf::ViewFit fit = pf::fitDesign(c.frame, {984, 1750});
        EXPECT_EQ(fit.policy, c.policy) << c.frame.width << "x" << c.frame.height;
        EXPECT_EQ(fit.visible, c.visible) << c.frame.width << "x" << c.frame.height;
    }
    Harness h;
    h.director().setFrameSize({1080, 2340});
    h.director().setDesignResolution({984, 1750}, pf::ResolutionPolicy::FixedWidth);
    EXPECT_EQ(h.director().visibleSize(), (pf::Size{984, 2132}));
    EXPECT_EQ(h.director().contentScaleFactor(), 1.0f);
    // A pixel at the bottom-left corner of the frame is the world origin.
    const pf::Vec2 origin = h.director().pixelToWorld({0, 2340});
    EXPECT_NEAR(origin.x, 0, 1e-3);
    EXPECT_NEAR(origin.y, 0, 1e-3);
}

// The platform has no design of its own: until the game sets one, the frame is shown one unit per
// pixel rather than divided by an empty design.
TEST(DesignResolution, WithoutADesignTheFrameIsTheView) {
    for (auto policy : {pf::ResolutionPolicy::FixedWidth, pf::ResolutionPolicy::FixedHeight}) {
        const pf::ViewFit fit = pf::fitDesignWithPolicy({1080, 2340}, {0, 0}, policy);
        EXPECT_EQ(fit.visible, (pf::Size{1080, 2340}));
        EXPECT_EQ(fit.scale, 1.0f);
    }
    pf::Director::instance().reset();
    pf::Director::instance().setFrameSize({720, 1280});
    EXPECT_EQ(pf::Director::instance().visibleSize(), (pf::Size{720, 1280}));
    pf::Director::instance().reset();
}
