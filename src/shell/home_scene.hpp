#pragma once
// The title screen: the best scores of both modes, the two animated mode buttons, and the
// leaderboard, share and sound buttons. A new one is built for every trip home; each accepts one
// mode choice, which opens the mode's play screen one second later, after the screen's "out".

#include "platform/scene/scene.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "platform/scene/timeline.hpp"
#include "shell/screen_flow.hpp"

#include <memory>
#include <string>

class HomeScene : public pf::Scene {
public:
    static constexpr const char* LAYOUT = "res/csb/Home.csb";
    static constexpr const char* ANIMATION_IN = "in";
    static constexpr const char* ANIMATION_OUT = "out";
    static constexpr const char* CLASSIC_ANIMATION = "animation_classic";
    static constexpr const char* MOVE_ANIMATION = "animation_subs";
    static constexpr float ANIMATION_FRAME_S = 1.0f / 15;
    static constexpr int MAX_ANIMATION_FRAMES = 399; // frames 1..399 are tried
    static constexpr const char* ENTER_TIMER = "entergamescene";
    static constexpr float ENTER_DELAY_S = 1.0f;
    static constexpr const char* SOUND_ON_ICON = "icon_s_voice.png";
    static constexpr const char* SOUND_OFF_ICON = "icon_s_voice_n.png";

    // A set-up home screen, or null when set-up fails.
    static std::shared_ptr<HomeScene> create();
    bool init();

    // Marks the screen to ask for the banner whenever it is shown, whatever `show` says: the play
    // screens call it with true for every home screen after the first.
    void setShowBanner(bool show);

    void onShown() override;
    void onHidden() override;
    std::string className() const override { return "HomeScene"; }
    void writeDump(pf::DumpWriter& out) const override;

    // The frames "<prefix>1<suffix>", "<prefix>2<suffix>"... (numbers zero-padded to `digits`) of
    // the sprite-frame cache, up to the first one missing, one every 1/15 s.
    static pf::AnimationPtr numberedFrames(const std::string& prefix, int digits, const std::string& suffix,
                                           bool logEachName);

    bool enteringGame = false;      // a mode has been chosen on this screen
    bool showBannerOnEnter = false; // the banner is asked for each time the screen is shown

private:
    void attachButtons();
    void startMode(const screen_flow::ModeEntry& entry);
    // A second after the choice: the mode's screen in place of this one, or this one back.
    void enterMode(const screen_flow::ModeEntry& entry);
    void switchSound();
    void showSoundIcon();

    pf::TimelinePtr timeline_;
    int classicBest_ = 0; // what the share button sends: the best score read at set-up
};
