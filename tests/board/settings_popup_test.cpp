// The settings popup on its own, on a bare scene: leaving and its lock, a leave cut short by a
// trip home, its switches and its home button.

#include "board/go_home.hpp"
#include "board/settings_popup.hpp"
#include "effects/sound_manager.hpp"
#include "part_fixture.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/sprite.hpp"

namespace {

// Builds the popup on a bare scene and drives it by taps at button positions and by direct calls,
// while the callbacks given to it only count or answer. The clock is advanced by hand, because
// opening and leaving are animations and the popup's state changes when they end. Each test
// therefore opens the popup and waits 0.4 s before it taps. The tests also touch two things that
// outlive them, the sound manager and the installed trip home, and put both back at the end.
class Settings : public board_test::PartOnABareScene {
protected:
    void SetUp() override {
        PartOnABareScene::SetUp();
        // The callbacks capture the fixture, so a test can flip the permission after the build and
        // the next attempt to open sees the new value.
        popup.build(scene.get(), "res/sound/bgm1.mp3",
                    {.mayOpen = [this] { return mayOpen; },
                     .opened = [this] { ++opens; },
                     .closed = [this] { ++closes; },
                     .restart = [this] { ++restarts; }});
        ASSERT_NE(popup.panel().node, nullptr);
        popup.reset(); // as the screen's showing does
    }
    void tap(const char* name) {
        pf::Node* button = pf::findNode(popup.panel().node, name);
        ASSERT_NE(button, nullptr) << name;
        const pf::Rect box = button->worldBoundingBox();
        h.tap({box.midX(), box.midY()});
    }
    std::string frameOf(const char* name) const {
        auto* sprite = dynamic_cast<pf::Sprite*>(pf::findNode(popup.panel().node, name));
        return sprite ? sprite->frameName() : "<none>";
    }

    SettingsPopup popup;
    bool mayOpen = true;
    int opens = 0, closes = 0, restarts = 0;
};

// Either button starts the same 0.25 s leave, and until it ends both buttons and opening are dead.
// The callback that runs depends on the button tapped first.
TEST_F(Settings, OpensByInLeavesByOutAndIsLockedWhileLeaving) {
    mayOpen = false;
    EXPECT_FALSE(popup.open()) << "the screen refuses the pause";
    mayOpen = true;
    EXPECT_TRUE(popup.open());
    h.advance(0.4f);
    EXPECT_TRUE(popup.panel().shown());
    EXPECT_EQ(opens, 1);
    for (const char* button : {"btn_close", "btn_restart"}) {
        SCOPED_TRACE(button);
        tap(button);
        EXPECT_TRUE(popup.leaving());
        tap("btn_close");
        tap("btn_restart");
        EXPECT_FALSE(popup.open()) << "nothing while it leaves";
        // 0.2 s is still inside the 0.25 s leave; the next 0.1 s takes it to 0.3 s, past the end.
        h.advance(0.2f);
        EXPECT_TRUE(popup.panel().shown()) << "\"out\" runs 0.25 s";
        h.advance(0.1f);
        EXPECT_FALSE(popup.panel().shown());
        EXPECT_FALSE(popup.leaving());
        EXPECT_TRUE(popup.open());
        h.advance(0.4f);
    }
    // One each, although both buttons were tapped again during each leave; a restart does not
    // count as a close as well. The three opens are the first one and one after each leave; the
    // refused attempts add none.
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(restarts, 1);
    EXPECT_EQ(opens, 3);
}

// Home inside the "out", then the next showing of the screen: the old timeline's "out" is gone,
// so the popup finishes leaving at once and opens again.
TEST_F(Settings, ALeaveCutShortByTheNextShowingEndsThere) {
    popup.open();
    h.advance(0.4f);
    popup.leave();
    h.advance(0.1f);
    popup.reset();
    EXPECT_FALSE(popup.leaving());
    EXPECT_FALSE(popup.panel().shown());
    // Time for anything left of the old leave to fire before the popup opens again.
    h.advance(1.0f);
    popup.open();
    h.advance(0.4f);
    EXPECT_TRUE(popup.panel().shown());
    popup.leave();
    h.advance(0.3f);
    EXPECT_FALSE(popup.panel().shown()) << "the new timeline's \"out\" ends it";
    EXPECT_FALSE(popup.leaving());
}

TEST_F(Settings, SwitchIconsFollowTheSoundManagerAndTheirTaps) {
    auto& sound = SoundManager::getInstance();
    // The manager is shared by the whole process, so a copy is kept and written back at the end.
    const SoundManager saved = sound;
    // "On" comes last, so both switches are on when the taps below turn them off.
    for (bool off : {true, false}) {
        SCOPED_TRACE(off ? "off" : "on");
        sound.isCloseVibrate = off;
        sound.effectMute = off;
        popup.reset();
        EXPECT_EQ(frameOf("icon_s_shake"), off ? "icon_s_shake_n.png" : "icon_s_shake.png");
        EXPECT_EQ(frameOf("icon_s_voice"), off ? "icon_s_voice_n.png" : "icon_s_voice.png");
    }
    popup.open();
    h.advance(0.4f);
    tap("btn_shake");
    EXPECT_EQ(frameOf("icon_s_shake"), "icon_s_shake_n.png");
    tap("btn_voice");
    EXPECT_EQ(frameOf("icon_s_voice"), "icon_s_voice_n.png");
    sound = saved;
}

TEST_F(Settings, HomeHidesThePopupAndGoesHome) {
    int trips = 0;
    GoHome::install([&trips] { ++trips; });
    popup.open();
    h.advance(0.4f);
    tap("btn_home");
    EXPECT_EQ(trips, 1);
    EXPECT_FALSE(popup.panel().shown());
    // The installed function refers to a local counter, so it must be replaced before the test
    // returns.
    GoHome::install({});
}

} // namespace
