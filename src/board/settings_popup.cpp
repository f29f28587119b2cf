/*
 * Binds the pause button and the settings panel's buttons to the sound manager, the home and
 * leaderboard calls, and the screen's callbacks. `build` comes first and `reset` before each
 * showing, because `reset` registers the "out" callback that hides the panel and clears
 * `leaving_`. That flag is the lock shared by opening, restarting and closing: `leave` sets it,
 * and the end of "out" releases it.
 */
#include "board/settings_popup.hpp"

#include "board/go_home.hpp"
#include "bridge/bridge.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/widgets.hpp"

namespace {

using ui::buttonSound;
using ui::onRelease;

constexpr const char* SHAKE_ICON = "icon_s_shake.png";
constexpr const char* SHAKE_OFF_ICON = "icon_s_shake_n.png";
constexpr const char* VOICE_ICON = "icon_s_voice.png";
constexpr const char* VOICE_OFF_ICON = "icon_s_voice_n.png";

void setFrame(pf::Node* root, const char* name, const char* frame) {
    if (auto* sprite = dynamic_cast<pf::Sprite*>(pf::findNode(root, name))) sprite->setSpriteFrame(frame);
}

} // namespace

void SettingsPopup::build(pf::Node* parent, const std::string& music, Calls calls) {
    music_ = music;
    calls_ = std::move(calls);
    onRelease(parent, "btn_pause", [this] { open(); });
    auto [settings, timeline] = pf::Layout::loadWithTimeline(LAYOUT);
    // The pause button is already bound by now, but without a layout or a parent `panel_` stays
    // empty and none of the buttons below are bound.
    if (!settings || !parent) return;
    parent->addChild(settings, 0);
    // `panel_` holds a plain pointer; the parent the node was just added to keeps it alive.
    panel_ = {settings.get(), std::move(timeline)};
    if (panel_.timeline) {
        panel_.timeline->runOn(*settings);
        panel_.timeline->gotoFrameAndPlay(0, 0, false);
    }
    pf::Node* set = panel_.node;
    onRelease(set, "btn_shake", [set] {
        auto& sound = SoundManager::getInstance();
        // `switchVibration` answers true when vibration is now off. The click and the vibration
        // are asked for after the switch, so they come under the new setting.
        setFrame(set, "icon_s_shake", sound.switchVibration() ? SHAKE_OFF_ICON : SHAKE_ICON);
        buttonSound();
        sound.playVibrantion();
    });
    onRelease(set, "btn_voice", [this, set] {
        auto& sound = SoundManager::getInstance();
        if (sound.switchSound()) {
            pf::Audio::stopMusic();
            setFrame(set, "icon_s_voice", VOICE_OFF_ICON);
        } else {
            setFrame(set, "icon_s_voice", VOICE_ICON);
        }
        buttonSound();
        sound.playBackgroundMusic(music_.c_str());
    });
    // Home does not look at `leaving_` and hides the panel without waiting for "out" to end.
    onRelease(set, "btn_home", [this] {
        buttonSound();
        if (panel_.timeline) panel_.timeline->play("out", false);
        panel_.node->setVisible(false);
        GoHome::run();
    });
    onRelease(set, "btn_restart", [this] {
        if (leaving_) return;
        buttonSound();
        // Runs before `leave`, so the screen restarts while `leaving()` is still false. `closed`
        // is not called on this path.
        if (calls_.restart) calls_.restart();
        leave();
    });
    onRelease(set, "btn_close", [this] {
        if (leaving_) return;
        buttonSound();
        // Here the lock is set first, so `closed` runs with `leaving()` already true and cannot
        // open the popup again.
        leave();
        if (calls_.closed) calls_.closed();
    });
    onRelease(set, "btn_rank", [] {
        buttonSound();
        showLeaderBoard();
    });
}

bool SettingsPopup::open() {
    // While the popup is leaving the screen is not even asked; an empty `mayOpen` counts as
    // consent.
    if (leaving_ || (calls_.mayOpen && !calls_.mayOpen())) return false;
    buttonSound();
    if (calls_.opened) calls_.opened();
    showPanel(panel_);
    return true;
}

void SettingsPopup::reset() {
    if (leaving_ && panel_.node) panel_.node->setVisible(false);
    leaving_ = false;
    // The end callback belongs to a timeline, so it has to be registered again after the timeline
    // is remade.
    remakeTimeline(panel_, LAYOUT);
    if (panel_.timeline)
        panel_.timeline->setAnimationEndCallback("out", [this] {
            panel_.node->setVisible(false);
            leaving_ = false;
        });
    showSwitches();
}

void SettingsPopup::leave() {
    leaving_ = true;
    if (panel_.timeline) panel_.timeline->play("out", false);
}

// Reads the sound manager's flags afresh, so a switch changed elsewhere since the last visit shows
// correctly.
void SettingsPopup::showSwitches() {
    const auto& sound = SoundManager::getInstance();
    setFrame(panel_.node, "icon_s_shake", sound.isCloseVibrate ? SHAKE_OFF_ICON : SHAKE_ICON);
    setFrame(panel_.node, "icon_s_voice", sound.effectMute ? VOICE_OFF_ICON : VOICE_ICON);
}
