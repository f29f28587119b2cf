// The screen's build order, the popups' fresh timelines for each showing, the pause button and
// the settings popup, and the popups' part of the state dump.
//
// Popups are layouts with a timeline: shown by playing "in", hidden when "out" ends. The flags
// settingsClosing_ and resultClosing_ refuse a second press while a popup is leaving.

#include "board/go_home.hpp"
#include "board/keys.hpp"
#include "board/play_scene.hpp"
#include "board/timer_keys.hpp"
#include "bridge/bridge.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/dump_writer.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/widgets.hpp"

#include <functional>

namespace {

constexpr const char* SETTINGS_LAYOUT = "res/csb/popup_set.csb";
constexpr const char* RECORD_LAYOUT = "res/csb/New_record.csb";
constexpr const char* CONTINUE_LAYOUT = "res/csb/popup_continue.csb";
constexpr const char* RATING_LAYOUT = "res/csb/popup_support.csb";
constexpr int RATING_Z = 1400;
constexpr const char* SHAKE_ICON = "icon_s_shake.png";
constexpr const char* SHAKE_OFF_ICON = "icon_s_shake_n.png";
constexpr const char* VOICE_ICON = "icon_s_voice.png";
constexpr const char* VOICE_OFF_ICON = "icon_s_voice_n.png";

void buttonSound() {
    SoundManager::getInstance().playEffect(SoundManager::BUTTON_SOUND);
}

void setFrame(pf::Node* root, const char* name, const char* frame) {
    if (auto* sprite = dynamic_cast<pf::Sprite*>(PlayScene::findNode(root, name)))
        sprite->setSpriteFrame(frame);
}

// Every looked-up button acts on its release only; a missing one is logged and the screen goes on.
void onRelease(pf::Node* root, const char* name, std::function<void()> action) {
    auto* button = dynamic_cast<pf::Button*>(PlayScene::findNode(root, name));
    if (!button) {
        pf::Log::error(std::string("play screen: no button ") + name);
        return;
    }
    button->addClickEventListener([action = std::move(action)](pf::Button&) { action(); });
}

} // namespace

bool PlayScene::initUI() {
    buildGameOverUI();
    if (!initBoardUI()) return false;
    buildModeUI();
    buildButtons();
    return true;
}

void PlayScene::buildGameOverUI() {
    resultPanel_ = attachPanel(root_, profile_.gameOverLayout, 0, {});
    recordBanner_ = attachPanel(root_, RECORD_LAYOUT, 0, {});
    continuePopup_ = attachPanel(root_, CONTINUE_LAYOUT, 0, {});
    onRelease(continuePopup_.node, "btn_close", [this] { answerContinue(false); });
    onRelease(continuePopup_.node, "btn_n_ad", [this] { answerContinue(true); });
}

void PlayScene::buildButtons() {
    onRelease(root_, "btn_pause", [this] { openSettings(); });

    // Its visibility is the layout's own.
    auto [settings, settingsTimeline] = pf::Layout::loadWithTimeline(SETTINGS_LAYOUT);
    if (settings) {
        root_->addChild(settings, 0);
        settingsPopup_ = {settings.get(), std::move(settingsTimeline)};
        if (settingsPopup_.timeline) {
            settingsPopup_.timeline->runOn(*settings);
            settingsPopup_.timeline->gotoFrameAndPlay(0, 0, false);
        }
    }
    pf::Node* set = settingsPopup_.node;
    onRelease(set, "btn_shake", [set] {
        auto& sound = SoundManager::getInstance();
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
        sound.playBackgroundMusic(profile_.music.c_str());
    });
    onRelease(set, "btn_home", [this] {
        buttonSound();
        if (settingsPopup_.timeline) settingsPopup_.timeline->play("out", false);
        settingsPopup_.node->setVisible(false);
        GoHome::run();
    });
    onRelease(set, "btn_restart", [this] { restartFromSettings(); });
    onRelease(set, "btn_close", [this] { closeSettings(); });
    onRelease(set, "btn_rank", [] {
        buttonSound();
        showLeaderBoard();
    });

    onRelease(resultPanel_.node, "btn_result", [this] { playAgain(); });
    onRelease(resultPanel_.node, "btn_rank", [] {
        buttonSound();
        showLeaderBoard();
    });
    onRelease(resultPanel_.node, "btn_fa", [] {
        buttonSound();
        rate();
    });
    onRelease(resultPanel_.node, "btn_share", [this] {
        buttonSound();
        share(bestScore_);
    });

    ratingPopup_ = attachPanel(this, RATING_LAYOUT, RATING_Z, {});
    if (auto* text = dynamic_cast<pf::Label*>(findNode(ratingPopup_.node, "Text_3")))
        text->setText(bridge::takeText(getRateContent()));
    auto ratingOut = [this] {
        if (ratingPopup_.timeline) ratingPopup_.timeline->play("out", false);
    };
    onRelease(ratingPopup_.node, "btn_no_thanks", ratingOut); // these two play no sound
    onRelease(ratingPopup_.node, "btn_n_support", [ratingOut] {
        rate();
        ratingOut();
    });
    if (ratingPopup_.timeline) {
        pf::Node* rating = ratingPopup_.node;
        ratingPopup_.timeline->setAnimationEndCallback("out", [rating] { rating->setVisible(false); });
    }
    placePopups();
}

void PlayScene::placePopups() {
    for (Panel* p : {&resultPanel_, &continuePopup_, &settingsPopup_, &ratingPopup_})
        centrePanel(*p);
    // The banner is placed as loaded; its holder is pinned to the middle, so laying it out for the
    // visible size centres it on a screen of any width.
    if (recordBanner_.node)
        pf::Layout::applySize(*recordBanner_.node, pf::Director::instance().visibleSize());
}

void PlayScene::showSwitches() {
    const auto& sound = SoundManager::getInstance();
    setFrame(settingsPopup_.node, "icon_s_shake", sound.isCloseVibrate ? SHAKE_OFF_ICON : SHAKE_ICON);
    setFrame(settingsPopup_.node, "icon_s_voice", sound.effectMute ? VOICE_OFF_ICON : VOICE_ICON);
}

namespace {
// A new timeline from the popup's file, started on it and resting on frame 0.
void remakeTimeline(PlayScene::Panel& popup, const std::string& file) {
    if (!popup.node) return;
    popup.timeline = pf::Timeline::load(file);
    if (!popup.timeline) return;
    popup.timeline->runOn(*popup.node);
    popup.timeline->gotoFrameAndPlay(0, 0, false);
}
} // namespace

void PlayScene::bindPopupTimelines() {
    // A popup left leaving on the last visit (home pressed inside its "out") loses that "out" with
    // its old timeline: it finishes leaving now, or its flag would refuse every press for good.
    if (settingsClosing_ && settingsPopup_.node) settingsPopup_.node->setVisible(false);
    settingsClosing_ = false;
    if (resultClosing_ && resultPanel_.node) resultPanel_.node->setVisible(false);
    resultClosing_ = false;
    remakeTimeline(settingsPopup_, SETTINGS_LAYOUT);
    if (settingsPopup_.timeline)
        settingsPopup_.timeline->setAnimationEndCallback("out", [this] {
            settingsPopup_.node->setVisible(false);
            settingsClosing_ = false;
        });
    remakeTimeline(recordBanner_, RECORD_LAYOUT);

    remakeTimeline(continuePopup_, CONTINUE_LAYOUT);
    if (pf::TimelinePtr t = continuePopup_.timeline) {
        t->setAnimationEndCallback("in", [this] {
            if (continueAnswered_) return;
            continueAnswered_ = true; // the countdown ran out
            realOver();
            continuePopup_.timeline->play("out", false);
        });
        t->setFrameEventCallback([](const std::string& event) {
            pf::Log::printf("%s", event.c_str());
            if (event == "count") SoundManager::getInstance().playEffect("res/sound/time_count.mp3");
        });
        t->setAnimationEndCallback("out", [this] {
            pf::Audio::resumeMusic();
            continueAnswered_ = false;
            continuePopup_.node->setVisible(false);
        });
    }

    remakeTimeline(resultPanel_, profile_.gameOverLayout);
    if (resultPanel_.timeline)
        resultPanel_.timeline->setAnimationEndCallback("out", [this] {
            resultPanel_.node->setVisible(false);
            resultClosing_ = false;
        });
}

void PlayScene::openSettings() {
    // Not while the popup is still leaving: its "in" would cut the "out" short, whose end unlocks it.
    if (!turn_.can(rules::TurnEvent::Pause) || settingsClosing_ || noviceGuide_ || !mayPause()) return;
    buttonSound();
    turn_.on(rules::TurnEvent::Pause);
    showPanel(settingsPopup_);
}

void PlayScene::closeSettings() {
    if (settingsClosing_) return;
    buttonSound();
    settingsClosing_ = true;
    if (settingsPopup_.timeline) settingsPopup_.timeline->play("out", false);
    turn_.on(rules::TurnEvent::Resume);
}

void PlayScene::restartFromSettings() {
    if (settingsClosing_) return;
    unschedule(adbreak::TIMER_KEY);
    while (pf::Node* dialog = getChildByName(adbreak::BACKGROUND_DIALOG_NAME))
        dialog->removeFromParent();
    settingsClosing_ = true;
    resetBoosters();
    buttonSound();
    score_ = 0;
    keys::set(profile_.keys.newGame, true);
    keys::set(profile_.keys.score, 0);
    reviveCount_ = 0;
    keys::set(profile_.keys.revives, 0);
    restart();
    if (settingsPopup_.timeline) settingsPopup_.timeline->play("out", false);
    showBackgroundAd();
}

namespace {

void writePopup(pf::DumpWriter& out, const char* role, const PlayScene::Panel& popup) {
    if (!popup.node || !popup.node->isVisible()) return;
    out.beginObject();
    out.key("popup").string(role);
    out.key("labels").beginObject();
    std::function<void(const pf::Node&)> labels = [&](const pf::Node& node) {
        for (const auto& child : node.children()) {
            if (!child->isVisible()) continue;
            if (const auto* label = dynamic_cast<const pf::Label*>(child.get());
                label && !child->name().empty() && !dynamic_cast<const pf::Button*>(child->parent()))
                out.key(child->name()).string(label->text());
            labels(*child);
        }
    };
    labels(*popup.node);
    out.endObject();
    out.key("buttons").beginArray();
    std::function<void(const pf::Node&)> buttons = [&](const pf::Node& node) {
        for (const auto& child : node.children()) {
            if (!child->isVisible()) continue;
            if (const auto* button = dynamic_cast<const pf::Button*>(child.get())) {
                out.beginObject();
                out.key("name").string(child->name());
                out.key("enabled").boolean(button->isEnabled());
                out.key("bright").boolean(button->isBright());
                out.endObject();
            }
            buttons(*child);
        }
    };
    buttons(*popup.node);
    out.endArray();
    out.endObject();
}

} // namespace

void PlayScene::writePopupsDump(pf::DumpWriter& out) const {
    out.key("popups").beginArray();
    writePopup(out, "continue", continuePopup_);
    writePopup(out, "result", resultPanel_);
    writePopup(out, "newRecord", recordBanner_);
    writePopup(out, "settings", settingsPopup_);
    writePopup(out, "rating", ratingPopup_);
    out.endArray();
    // Seconds left on the continue offer's countdown while it runs, else null.
    out.key("continueCountdown");
    const pf::Timeline* countdown = continuePopup_.timeline.get();
    if (continuePopup_.node && continuePopup_.node->isVisible() && countdown && !continueAnswered_ &&
        countdown->hasAnimation("in") &&
        countdown->endFrame() == countdown->data().animations.at("in").second) {
        out.number(float(countdown->endFrame() - countdown->currentFrame()) / countdown->fps());
    } else {
        out.null();
    }
    out.key("paused").boolean(turn_.paused());
    out.key("reviveCount").integer(reviveCount_);
    out.key("pendingReward").integer(pendingReward_);
    out.key("bannerRequests").integer(bannerRequests());
}
