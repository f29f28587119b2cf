// Timelines as the screens use them: named plays once and looped, frame ranges, pausing on a frame,
// frame events and end callbacks exactly once per pass, and a new timeline taking over a node.

#include "platform/base/files.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/timeline.hpp"
#include "support/frames.hpp"
#include "support/harness.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::addFrame;
using testing_support::Harness;

namespace {

// anim.csb: "in" 0..30 moves "box" from (0, 0) to (300, 600); "out" 31..59 brings it back; events
// "start" at 0, "mid" and "mid2" at 15, "in_end" at 30, "out_mid" at 45.
struct Fixture {
    Harness h;
    pf::ScenePtr scene = pf::Scene::create();
    pf::NodePtr root;
    pf::TimelinePtr timeline;
    std::vector<std::string> events;
    int inEnds = 0;

    Fixture() {
        pf::Files::instance().setResourceRoot(BLOCKGAME_SOURCE_DIR "/tests/fixtures/layouts");
        addFrame("icon.png");
        addFrame("btn_n.png");
        h.run(scene);
        root = pf::Layout::load("anim.csb");
        timeline = pf::Timeline::load("anim.csb");
        scene->addChild(root);
        timeline->runOn(*root);
        timeline->setFrameEventCallback([this](const std::string& e) { events.push_back(e); });
        timeline->setAnimationEndCallback("in", [this] { ++inEnds; });
    }
    pf::Node& box() const { return *root->getChildByName("box"); }
};

} // namespace

TEST(Timeline, APlayPosesItsFirstFrameAtOnceThenInterpolatesAndRestsOnItsLastFrame) {
    Fixture f;
    f.timeline->play("in", false);
    EXPECT_EQ(f.box().position(), pf::Vec2(0, 0)) << "the first frame's pose without a step";
    EXPECT_FALSE(f.box().isVisible());

    f.h.frames(15);
    EXPECT_EQ(f.timeline->currentFrame(), 15);
    EXPECT_NEAR(f.box().position().x, 150, 0.01);
    EXPECT_NEAR(f.box().position().y, 300, 0.01);
    EXPECT_EQ(f.box().rotation(), 90) << "a held key does not ease towards the next";
    EXPECT_TRUE(f.box().isVisible());
    EXPECT_EQ(f.events, (std::vector<std::string>{"start", "mid", "mid2"})) << "file order within a frame";

    f.h.frames(40);
    EXPECT_EQ(f.timeline->currentFrame(), 30);
    EXPECT_EQ(f.box().position(), pf::Vec2(300, 600));
    EXPECT_EQ(f.box().color(), (pf::Color3B{255, 128, 0}));
    EXPECT_EQ(f.inEnds, 1) << "the end callback fires once, however long the play rests";
    EXPECT_EQ(f.events.back(), "in_end");
    EXPECT_EQ(f.events.size(), 4u);
}

TEST(Timeline, ALoopedPlayFiresItsEventsAndEndOncePerPass) {
    Fixture f;
    f.timeline->play("in", true);
    f.h.frames(31 * 3 - 1); // frame 30 of the third pass
    EXPECT_EQ(f.inEnds, 3);
    EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "mid"), 3);
    EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "start"), 3);
    EXPECT_TRUE(f.timeline->isPlaying());
    f.h.frame();
    EXPECT_EQ(f.timeline->currentFrame(), 0) << "the fourth pass begins";
    EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "start"), 4);
}

TEST(Timeline, RangesPausesAndUnknownNamesDoWhatTheySay) {
    Fixture f;
    f.timeline->playRange(31, 59, false);
    f.h.frames(14);
    EXPECT_EQ(f.events, (std::vector<std::string>{"out_mid"})) << "only the events inside the range";
    EXPECT_EQ(f.inEnds, 0) << "a range that is not \"in\" does not end it";
    EXPECT_EQ(dynamic_cast<pf::Sprite*>(f.root->getChildByName("pic"))->frameName(), "btn_n.png");

    f.events.clear();
    f.timeline->gotoFrameAndPause(30);
    f.h.frames(10);
    EXPECT_EQ(f.box().position(), pf::Vec2(300, 600));
    EXPECT_FALSE(f.timeline->isPlaying());
    EXPECT_TRUE(f.events.empty()) << "going to a frame fires nothing";
    EXPECT_EQ(f.inEnds, 0);

    f.timeline->play("no_such_animation", false);
    f.h.frames(5);
    EXPECT_EQ(f.timeline->currentFrame(), 30);
    EXPECT_FALSE(f.timeline->isPlaying());
}

TEST(Timeline, ANewTimelineOnTheNodeReplacesTheOld) {
    Fixture f;
    f.timeline->play("in", false);
    auto second = pf::Timeline::load("anim.csb");
    second->runOn(*f.root);
    second->gotoFrameAndPause(59);
    f.h.frames(20);
    EXPECT_EQ(f.box().position(), pf::Vec2(0, 0)) << "the first timeline no longer moves the box";
    EXPECT_EQ(f.inEnds, 0);
    EXPECT_TRUE(f.events.empty());
}

TEST(Timeline, AnEndCallbackMayRemoveTheTreeOrReplayTheTimeline) {
    Fixture f;
    int replays = 0;
    f.timeline->setAnimationEndCallback("in", [&] {
        if (++replays < 3)
            f.timeline->play("in", false);
        else
            f.root->removeFromParent();
    });
    f.timeline->play("in", false);
    f.h.frames(31 * 4);
    EXPECT_EQ(replays, 3);
    EXPECT_EQ(f.root->parent(), nullptr);
}
