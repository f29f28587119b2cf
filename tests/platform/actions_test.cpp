// Actions as the screens use them, stepped through the real director in 1/60 s frames.

#include "platform/scene/actions.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/sprite.hpp"
#include "support/harness.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

using testing_support::Harness;

namespace {

// Steps moves, fades, repeats, calls and frame animations on nodes of a running scene and checks
// both where they end and on which frame. A test hangs nodes under the scene, starts actions on
// them, then lets the harness drive the director; nothing moves between those calls. Times are
// multiples of 1/60 s, so 0.1 s is 6 frames and 0.3 s is 18, and the counts below follow from
// that. Node lifetime matters in the removal tests, where the scene tree is left holding the last
// reference.
class Actions : public ::testing::Test {
protected:
    void SetUp() override { h.run(scene); }

    pf::NodePtr addNode(pf::Node* parent = nullptr) {
        auto n = pf::Node::create();
        (parent ? parent : scene.get())->addChild(n);
        return n;
    }

    // The frame (counted from 1) after which `node` has no action left, or 0 if none within `limit`.
    int framesUntilIdle(pf::Node& node, int limit = 600) {
        // The check comes after a step, so 1 is the smallest answer for an action that finishes
        // and 0 is free to mean that the limit ran out.
        for (int i = 1; i <= limit; ++i) {
            h.frame();
            if (node.numberOfRunningActions() == 0) return i;
        }
        return 0;
    }

    Harness h;
    pf::ScenePtr scene = pf::Scene::create();
};

void expectNear(pf::Vec2 got, pf::Vec2 want, float tolerance = 1e-3f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
}

pf::SpriteFramePtr frameNamed(const std::string& name) {
    auto f = std::make_shared<pf::SpriteFrame>();
    f->name = name;
    f->originalSize = {10, 10};
    return f;
}

std::string frameOf(const pf::Sprite& s) {
    return s.spriteFrame() ? s.spriteFrame()->name : "";
}

} // namespace

// The board shift relies on this: the cell is back in its slot before the refill timer fires.
TEST_F(Actions, SequenceHandsLeftoverTimeOnAndFinishesBeforeATimerDueInTheSameFrame) {
    auto cell = addNode();
    std::vector<std::string> order;
    // The callbacks capture frame by reference, so they log the step in progress: 0.4 + 0.3 s is
    // 24 + 18 = 42 frames, the same as the 0.7 s timer. Actions must be stepped before timers for
    // the expected order to hold.
    int frame = 0;
    cell->runAction(pf::sequence(pf::delay(0.4f), pf::place({50, 0}), pf::moveTo(0.3f, {80, 0}),
                                 pf::call([&] { order.push_back("action@" + std::to_string(frame)); })));
    scene->scheduleOnce([&] { order.push_back("timer@" + std::to_string(frame)); }, 0.7f, "refill");

    for (frame = 1; frame <= 23; ++frame)
        h.frame();
    expectNear(cell->position(), {0, 0});
    h.frame(); // 24: the delay ends and the place runs in the same frame
    ++frame;
    expectNear(cell->position(), {50, 0}, 0.01f);
    for (; frame <= 45; ++frame)
        h.frame();

    EXPECT_EQ(order, (std::vector<std::string>{"action@42", "timer@42"}));
    expectNear(cell->position(), {80, 0});
}

TEST_F(Actions, CompositesEndOnTheFrameTheirPartsAddUpTo) {
    struct Case {
        const char* what;
        std::function<pf::ActionPtr()> make;
        int frames;
    };
    // At 60 frames a second 0.1 + 0.2 s gives 18 frames and the nested case (0.3 + 0.1 s) gives
    // 24, because its spawn waits for the repeat of 3 * 0.1 s. Anything without length still takes
    // the one step in which it runs.
    const std::vector<Case> cases = {
        {"sequence", [] { return pf::sequence(pf::delay(0.1f), pf::delay(0.2f)); }, 18},
        {"sequence of instants",
         [] {
             return pf::sequence(pf::place({1, 1}), pf::show());
         },
         1},
        {"empty sequence", [] { return pf::sequence(std::vector<pf::ActionPtr>{}); }, 1},
        {"spawn takes the longest", [] { return pf::spawn(pf::delay(0.1f), pf::delay(0.25f)); }, 15},
        {"repeat", [] { return pf::repeat(pf::sequence(pf::delay(0.05f), pf::delay(0.05f)), 3); }, 18},
        {"repeat zero times", [] { return pf::repeat(pf::delay(1), 0); }, 1},
        {"nested",
         [] {
             return pf::sequence(pf::spawn(pf::delay(0.2f), pf::repeat(pf::delay(0.1f), 3)), pf::delay(0.1f));
         },
         24},
        {"zero-length tint",
         [] {
             return pf::tintTo(0, {1, 2, 3});
         },
         1},
    };
    for (const auto& c : cases) {
        auto node = addNode();
        node->runAction(c.make());
        EXPECT_EQ(framesUntilIdle(*node), c.frames) << c.what;
    }
}

TEST_F(Actions, EachActionEndsExactlyOnItsTarget) {
    auto node = addNode();
    // Starts such as 0.1 and 0.7 have no exact float form, so start + (target - start) can miss
    // the target by a rounding error. The checks below compare without tolerance, so the last step
    // has to land on the target itself.
    node->setPosition(0.1f, 0.7f);
    node->setColor({10, 20, 30});
    node->runAction(pf::spawn(pf::moveTo(0.3f, {0.3f, 1.9f}), pf::scaleTo(0.2f, 2, 0.5f),
                              pf::rotateBy(0.1f, 45), pf::fadeTo(0.25f, 128), pf::tintTo(0.3f, {200, 100, 0}),
                              pf::sequence(pf::hide(), pf::delay(0.1f), pf::show())));
    ASSERT_EQ(framesUntilIdle(*node), 18);
    EXPECT_EQ(node->position(), (pf::Vec2{0.3f, 1.9f}));
    EXPECT_EQ(node->scaleX(), 2);
    EXPECT_EQ(node->scaleY(), 0.5f);
    EXPECT_EQ(node->rotation(), 45);
    EXPECT_EQ(node->opacity(), 128);
    EXPECT_EQ(node->color(), (pf::Color3B{200, 100, 0}));
    EXPECT_TRUE(node->isVisible());

    node->runAction(pf::sequence(pf::rotateTo(0.1f, -90), pf::scaleTo(0.1f, 1)));
    h.advance(0.2f);
    EXPECT_EQ(node->rotation(), -90);
    EXPECT_EQ(node->scale(), 1);
}

TEST_F(Actions, MoveBysRunningTogetherAddUp) {
    auto node = addNode();
    // The two moves write the same position, so they must add their own steps. If they wrote start
    // + offset, the later one would wipe out the other's part. At 0.25 s the first is half done
    // (5) and the second finished (20).
    node->runAction(pf::spawn(pf::moveBy(0.5f, {10, 0}), pf::moveBy(0.25f, {0, 20})));
    h.advance(0.25f);
    expectNear(node->position(), {5, 20});
    h.advance(0.25f);
    expectNear(node->position(), {10, 20});
}

// The move-mode arrows: repeat 2 × { (place, slide) with a cloned fade in/out }.
TEST_F(Actions, RepeatedSpawnRestartsItsPartsFromTheStartEachTime) {
    auto fades = pf::sequence(pf::fadeIn(0.4f), pf::fadeOut(0.4f));
    auto arrow = addNode();
    arrow->setOpacity(0);
    arrow->runAction(pf::repeat(
        pf::spawn(pf::sequence(pf::place({100 + 20, 100}), pf::moveBy(0.4f, {-40, 0})), fades->clone()), 2));

    h.advance(0.2f);
    expectNear(arrow->position(), {100, 100});
    EXPECT_NEAR(arrow->opacity(), 128, 1);
    h.advance(0.2f);
    expectNear(arrow->position(), {80, 100});
    EXPECT_EQ(arrow->opacity(), 255);
    h.advance(0.4f);
    EXPECT_EQ(arrow->opacity(), 0);
    h.frame(); // the second round jumped back and moved on by one frame
    // 40 units in 24 frames is about 1.67 a frame, so x is near 118.33; without a restart of the
    // place it would have gone on from 80.
    expectNear(arrow->position(), {120 - 40.0f / 24, 100}, 0.01f);
    h.advance(0.8f);
    EXPECT_EQ(arrow->numberOfRunningActions(), 0u);
    expectNear(arrow->position(), {80, 100});
    EXPECT_EQ(arrow->opacity(), 0);
    EXPECT_FALSE(fades->isDone()) << "the original was never run";
}

TEST_F(Actions, RepeatForeverKeepsGoing) {
    auto node = addNode();
    int ticks = 0;
    // The 0.1 s rounds must hand on their leftover time: ten fit into 60 frames and thirty into
    // 180, so a frame lost per round would lower the count.
    node->runAction(pf::repeatForever(pf::sequence(pf::delay(0.1f), pf::call([&] { ++ticks; }))));
    auto idle = addNode();
    int instantTicks = 0; // an inner action with no length runs once a frame rather than spinning
    idle->runAction(pf::repeatForever(pf::call([&] { ++instantTicks; })));

    h.advance(1.0f);
    EXPECT_EQ(ticks, 10);
    h.advance(2.0f);
    EXPECT_EQ(ticks, 30);
    EXPECT_EQ(instantTicks, 180);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
}

TEST_F(Actions, EaseInFollowsTToTheRate) {
    for (float rate : {2.0f, 3.0f}) {
        auto node = addNode();
        node->runAction(pf::easeIn(pf::moveTo(1.0f, {100, 0}), rate));
        h.advance(0.5f);
        // Time is raised to the rate before the move sees it: half way, rate 2 gives 0.25 and x =
        // 25, rate 3 gives 0.125 and x = 12.5. At the end 1 to any power is 1, so 100 is reached
        // exactly.
        EXPECT_NEAR(node->position().x, 100 * std::pow(0.5f, rate), 0.05f) << rate;
        h.advance(0.5f);
        EXPECT_EQ(node->position().x, 100);
        EXPECT_EQ(node->numberOfRunningActions(), 0u);
    }
}

TEST_F(Actions, TintAndFadeReachChildrenThroughCascading) {
    auto cell = addNode();
    cell->setCascadeColorEnabled(true);
    cell->setCascadeOpacityEnabled(true);
    auto picture = addNode(cell.get());
    auto loner = addNode(); // no cascading: its child stays as it is
    auto lonerChild = addNode(loner.get());

    cell->runAction(pf::spawn(pf::tintTo(0.5f, {100, 100, 100}), pf::fadeOut(0.5f)));
    loner->runAction(pf::tintTo(0.5f, {100, 100, 100}));
    h.advance(0.25f);
    // Half way the parent's red is 255 - 155 / 2 = 177.5 and its opacity 127.5. The child shows
    // these times its own white, and keeps its own colour field unchanged.
    EXPECT_NEAR(picture->displayedColor().r, 178, 1);
    EXPECT_NEAR(picture->displayedOpacity(), 128, 1);
    h.advance(0.25f);
    EXPECT_EQ(picture->displayedColor(), (pf::Color3B{100, 100, 100}));
    EXPECT_EQ(picture->displayedOpacity(), 0);
    EXPECT_EQ(picture->color(), pf::Color3B::white()) << "the tint acts on the parent's own colour";
    EXPECT_EQ(lonerChild->displayedColor(), pf::Color3B::white());
}

TEST_F(Actions, StoppedActionsGoNoFurther) {
    auto node = addNode();
    bool called = false;
    auto* slide = node->runAction(pf::sequence(pf::moveBy(0.2f, {10, 0}), pf::call([&] { called = true; })));
    node->runAction(pf::moveBy(0.2f, {0, 10}))->setTag(7);
    node->runAction(pf::scaleTo(0.2f, 3))->setTag(8);
    h.advance(0.1f);

    node->stopAction(slide);
    node->stopActionByTag(7);
    EXPECT_EQ(node->numberOfRunningActions(), 1u);
    h.advance(0.2f);
    expectNear(node->position(), {5, 5});
    EXPECT_FALSE(called);
    EXPECT_EQ(node->scale(), 3);

    node->runAction(pf::repeatForever(pf::moveBy(0.1f, {1, 0})));
    // stopAllActions runs inside the sequence that it stops. The second call is due in the same
    // frame, so the sequence has to notice the stop before it goes on to its next part.
    node->runAction(pf::sequence(pf::delay(0.05f), pf::call([&] { node->stopAllActions(); }),
                                 pf::call([&] { called = true; })));
    h.advance(0.1f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    EXPECT_FALSE(called) << "a part that stops its own sequence ends it";
}

TEST_F(Actions, RemoveSelfTakesTheNodeOutAtTheEndOfASequence) {
    auto fading = addNode();
    auto other = addNode();
    fading->runAction(pf::sequence(pf::fadeOut(0.1f), pf::removeSelf()));
    other->runAction(pf::moveTo(0.2f, {10, 0}));
    std::weak_ptr<pf::Node> watch = fading;
    // Giving up the test's reference leaves the scene's child list as the last owner, so
    // removeSelf destroys the node while its own action is being stepped.
    fading.reset();

    h.advance(0.1f);
    EXPECT_TRUE(watch.expired()) << "the scene held the only reference";
    EXPECT_EQ(scene->children().size(), 1u);
    h.advance(0.1f);
    expectNear(other->position(), {10, 0});
}

// A call that removes its node or the node's parent runs while the director walks the nodes.
TEST_F(Actions, CallRemovingItsNodeOrItsParentLeavesOtherNodesRunning) {
    std::vector<std::string> calls;
    auto self = addNode();
    // The lambda captures a raw pointer: a shared one could keep the node alive through its own
    // action, and the removal would then destroy nothing.
    self->runAction(pf::sequence(pf::delay(0.1f), pf::call([&calls, n = self.get()] {
                                     calls.push_back("self");
                                     n->removeFromParent();
                                 }),
                                 pf::call([&] { calls.push_back("self after removal"); })));
    auto group = addNode();
    auto member = addNode(group.get());
    member->runAction(pf::sequence(pf::delay(0.1f), pf::call([&calls, g = group.get()] {
                                       calls.push_back("member");
                                       g->removeFromParent(); // destroys the group
                                   }),
                                   pf::moveBy(0.1f, {5, 0})));
    auto sibling = addNode(group.get()); // leaves with the group
    // The sibling's call is due in the very frame in which member removes the group, yet it must
    // not run, since the node has been destroyed before its turn.
    sibling->runAction(pf::sequence(pf::delay(0.1f), pf::call([&] { calls.push_back("sibling"); })));
    auto bystander = addNode();
    bystander->runAction(pf::sequence(pf::delay(0.1f), pf::call([&] { calls.push_back("bystander"); }),
                                      pf::delay(0.1f),
                                      pf::call([&] { calls.push_back("bystander again"); })));
    std::weak_ptr<pf::Node> groupWatch = group, memberWatch = member;
    // With these references gone, removeFromParent really frees the nodes in the middle of the
    // director's walk; holding them here would keep that case from being tested.
    self.reset();
    group.reset();
    member.reset();
    sibling.reset();

    h.advance(0.3f);
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "member", "bystander", "bystander again"}));
    EXPECT_TRUE(groupWatch.expired());
    EXPECT_TRUE(memberWatch.expired());
    EXPECT_EQ(scene->children().size(), 1u);
}

TEST_F(Actions, ANodeTakenOutOfTheSceneResumesWhereItStoppedWhenItComesBack) {
    auto node = addNode();
    node->runAction(pf::moveTo(0.2f, {20, 0}));
    h.advance(0.1f);
    // Half the move, 0.1 s, is done at x = 10. The 0.5 s outside the tree must not count, so the
    // second half still has its full 0.1 s when the node returns.
    node->removeFromParent();
    h.advance(0.5f);
    expectNear(node->position(), {10, 0});
    scene->addChild(node);
    h.advance(0.1f);
    expectNear(node->position(), {20, 0});
}

TEST_F(Actions, ACoveredSceneIsFrozenUntilItIsShownAgain) {
    auto node = addNode();
    node->runAction(pf::moveTo(1.0f, {100, 0}));
    h.advance(0.5f);
    h.push(pf::Scene::create());
    h.advance(2.0f);
    expectNear(node->position(), {50, 0});

    h.director().popScene();
    h.advance(0.5f); // the pop takes effect at the start of the first of these frames
    expectNear(node->position(), {100, 0});
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
}

TEST_F(Actions, AnimationChangesFramesOnTimeAndCanRestoreTheOriginal) {
    auto animation = std::make_shared<pf::Animation>();
    animation->frames = {frameNamed("a"), frameNamed("b"), frameNamed("c")};
    animation->delayPerFrame = 0.1f;
    auto sprite = pf::Sprite::create();
    sprite->setSpriteFrame(frameNamed("still"));
    scene->addChild(sprite);
    using Changes = std::vector<std::pair<int, std::string>>;
    auto changesOver = [&](int frames) {
        Changes out;
        for (int i = 1; i <= frames; ++i) {
            const std::string before = frameOf(*sprite);
            h.frame();
            if (frameOf(*sprite) != before) out.emplace_back(i, frameOf(*sprite));
        }
        return out;
    };

    auto* looping = sprite->runAction(pf::repeatForever(pf::animate(animation)));
    // The picture a appears on the very first step, replacing still, and so is listed at 1, while
    // later pictures follow the 6-frame clock: b at 6, c at 12, and a again at 18.
    EXPECT_EQ(changesOver(40),
              (Changes{{1, "a"}, {6, "b"}, {12, "c"}, {18, "a"}, {24, "b"}, {30, "c"}, {36, "a"}}));
    sprite->stopAction(looping);
    EXPECT_EQ(frameOf(*sprite), "a") << "without restoring, the shown frame stays";

    animation->restoreOriginalFrame = true;
    sprite->setSpriteFrame(frameNamed("still"));
    sprite->runAction(pf::animate(animation));
    EXPECT_EQ(changesOver(20), (Changes{{1, "a"}, {6, "b"}, {12, "c"}, {18, "still"}}));
    auto* stopped = sprite->runAction(pf::animate(animation));
    // 0.15 s is 9 frames, so b is showing when the action is stopped; the original has to come
    // back on an early stop as well as at the natural end.
    h.advance(0.15f);
    sprite->stopAction(stopped);
    EXPECT_EQ(frameOf(*sprite), "still");

    auto empty = std::make_shared<pf::Animation>();
    sprite->runAction(pf::repeatForever(pf::animate(empty))); // a sheet without frames: nothing to show
    h.advance(0.1f);
    EXPECT_EQ(frameOf(*sprite), "still");
}

// Game code derives its own interval actions (the screen shake).
TEST_F(Actions, ADerivedIntervalActionSeesZeroToOneOverItsDuration) {
    struct Recorder : pf::IntervalAction {
        std::vector<float>* ts;
        Recorder(float d, std::vector<float>* out) : IntervalAction(d), ts(out) {}
        void update(float t) override { ts->push_back(t); }
        pf::ActionPtr clone() const override { return std::make_shared<Recorder>(duration_, ts); }
    };
    std::vector<float> ts;
    auto node = addNode();
    auto action = std::make_shared<Recorder>(0.3f, &ts);
    node->runAction(action);
    EXPECT_EQ(framesUntilIdle(*node), 18);
    // 18 steps give 19 values because update also gets a 0 at the start. The last value must be
    // exactly 1 even if the summed frame times fall slightly off 0.3.
    ASSERT_EQ(ts.size(), 19u);
    EXPECT_EQ(ts.front(), 0);
    EXPECT_EQ(ts.back(), 1);
    EXPECT_TRUE(std::is_sorted(ts.begin(), ts.end()));
    EXPECT_NEAR(action->elapsed(), action->duration(), 1e-4);

    ts.clear();
    node->runAction(pf::easeIn(std::make_shared<Recorder>(0.3f, &ts), 2));
    h.advance(0.3f);
    // ts[0] is the starting 0, so ts[9] belongs to frame 9 of 18: time 0.5, squared by rate 2 to
    // 0.25.
    EXPECT_NEAR(ts[9], 0.25f, 1e-3) << "half way in, eased";
}
