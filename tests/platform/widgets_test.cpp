// Buttons act only on a touch that ends inside them while enabled; what they draw follows their
// state; the progress bar keeps its percent in range.

#include "platform/scene/scene.hpp"
#include "platform/scene/widgets.hpp"
#include "support/frames.hpp"
#include "support/harness.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using testing_support::addFrame;
using testing_support::Harness;

namespace {

using Type = pf::Button::TouchEventType;

struct Fixture {
    Harness h;
    pf::ScenePtr scene = pf::Scene::create();
    std::shared_ptr<pf::Button> button;
    int clicks = 0;
    std::vector<Type> touches;

    Fixture() {
        for (const char* n : {"w_n.png", "w_p.png", "w_d.png"})
            addFrame(n, {200, 80});
        h.run(scene);
        button = pf::Button::create("w_n.png", "w_p.png", "w_d.png");
        button->setPosition(400, 600); // covers 300..500 × 560..640
        scene->addChild(button);
        button->addClickEventListener([this](pf::Button&) { ++clicks; });
        button->addTouchEventListener([this](pf::Button&, Type t) { touches.push_back(t); });
    }
};

} // namespace

TEST(Button, ClicksOnlyWhenTheTouchEndsInsideWhileEnabled) {
    struct Case {
        const char* what;
        pf::Vec2 down, up;
        bool enabled;
        int clicks;
    };
    const Case cases[] = {
        {"down and up inside", {400, 600}, {420, 610}, true, 1},
        {"slid off before lifting", {400, 600}, {700, 600}, true, 0},
        {"began outside, ended inside", {700, 600}, {400, 600}, true, 0},
        {"disabled", {400, 600}, {400, 600}, false, 0},
    };
    for (const auto& c : cases) {
        Fixture f;
        f.button->setEnabled(c.enabled);
        f.h.down(c.down);
        f.h.move(c.up);
        f.h.up(c.up);
        EXPECT_EQ(f.clicks, c.clicks) << c.what;
    }
}

TEST(Button, ReportsEachTouchPhaseAndShowsThePictureOfItsState) {
    Fixture f;
    EXPECT_EQ(f.button->frameName(), "w_n.png");
    f.h.down({400, 600});
    EXPECT_TRUE(f.button->isPressed());
    EXPECT_EQ(f.button->frameName(), "w_p.png");
    f.h.move({700, 600});
    EXPECT_EQ(f.button->frameName(), "w_n.png") << "the finger left the button";
    f.h.cancel();
    EXPECT_FALSE(f.button->isPressed());
    EXPECT_EQ(f.touches, (std::vector<Type>{Type::Began, Type::Moved, Type::Canceled}));

    f.touches.clear();
    f.h.tap({400, 600});
    EXPECT_EQ(f.touches, (std::vector<Type>{Type::Began, Type::Ended}));

    f.button->setEnabled(false);
    EXPECT_EQ(f.button->frameName(), "w_d.png");
    f.h.tap({400, 600});
    EXPECT_EQ(f.touches.size(), 2u) << "a disabled button hears nothing";
}

TEST(Button, ADisabledOrHiddenButtonLetsTheTouchThroughToWhatIsBehind) {
    Fixture f;
    auto behind = pf::Button::create("w_n.png");
    behind->setPosition(400, 600);
    f.scene->addChild(behind, -1);
    int behindClicks = 0;
    behind->addClickEventListener([&](pf::Button&) { ++behindClicks; });

    f.h.tap({400, 600});
    EXPECT_EQ(f.clicks, 1);
    EXPECT_EQ(behindClicks, 0) << "the front button swallows the touch";
    f.button->setEnabled(false);
    f.h.tap({400, 600});
    f.button->setEnabled(true);
    f.button->setVisible(false);
    f.h.tap({400, 600});
    EXPECT_EQ(f.clicks, 1);
    EXPECT_EQ(behindClicks, 2);
}

TEST(LoadingBar, PercentStaysWithinItsRange) {
    Harness h;
    auto bar = pf::LoadingBar::create();
    const std::pair<float, float> cases[] = {{50, 50}, {-5, 0}, {140, 100}, {NAN, 0}, {100, 100}};
    for (auto [given, kept] : cases) {
        bar->setPercent(given);
        EXPECT_EQ(bar->percent(), kept) << given;
    }
}
