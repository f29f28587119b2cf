// The screen's build order, what is reset each time it is shown, the pause button and the
// settings popup, and the popups' part of the state dump.
//
// Popups are layouts with a timeline: shown by playing "in", hidden when "out" ends. The flags
// settingsClosing and resultClosing refuse a second press while a popup is leaving.

#include "board/go_home.hpp"
#include "board/keys.hpp"
#include "board/play_scene.hpp"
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
    resultPanel = attachPanel(root, profile_.gameOverLayout, 0, {});
    recordBanner = attachPanel(root, RECORD_LAYOUT, 0, {});
    continuePopup = attachPanel(root, CONTINUE_LAYOUT, 0, {});
    onRelease(continuePopup.node, "btn_close", [this] { answerContinue(false); });
    onRelease(continuePopup.node, "btn_n_ad", [this] { answerContinue(true); });
}

void PlayScene::buildButtons() {
    onRelease(root, "btn_pause", [this] { openSettings(); });

    // Its visibility is the layout's own.
    auto [settings, settingsTimeline] = pf::Layout::loadWithTimeline(SETTINGS_LAYOUT);
    if (settings) {
        root->addChild(settings, 0);
        settingsPopup = {settings.get(), std::move(settingsTimeline)};
        if (settingsPopup.timeline) {
            settingsPopup.timeline->runOn(*settings);
            settingsPopup.timeline->gotoFrameAndPlay(0, 0, false);
        }
    }
    pf::Node* set = settingsPopup.node;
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
        if (settingsPopup.timeline) settingsPopup.timeline->play("out", false);
        settingsPopup.node->setVisible(false);
        GoHome::run();
    });
    onRelease(set, "btn_restart", [this] { restartFromSettings(); });
    onRelease(set, "btn_close", [this] { closeSettings(); });
    onRelease(set, "btn_rank", [] {
        buttonSound();
        showLeaderBoard();
    });

    onRelease(resultPanel.node, "btn_result", [this] { playAgain(); });
    onRelease(resultPanel.node, "btn_rank", [] {
        buttonSound();
        showLeaderBoard();
    });
    onRelease(resultPanel.node, "btn_fa", [] {
        buttonSound();
        rate();
    });
    onRelease(resultPanel.node, "btn_share", [this] {
        buttonSound();
        share(bestScore);
    });

    ratingPopup = attachPanel(this, RATING_LAYOUT, RATING_Z, {});
    if (auto* text = dynamic_cast<pf::Label*>(findNode(ratingPopup.node, "Text_3")))
        text->setText(bridge::takeText(getRateContent()));
    auto ratingOut = [this] {
        if (ratingPopup.timeline) ratingPopup.timeline->play("out", false);
    };
    onRelease(ratingPopup.node, "btn_no_thanks", ratingOut); // these two play no sound
    onRelease(ratingPopup.node, "btn_n_support", [ratingOut] {
        rate();
        ratingOut();
    });
    if (ratingPopup.timeline) {
        pf::Node* rating = ratingPopup.node;
        ratingPopup.timeline->setAnimationEndCallback("out", [rating] { rating->setVisible(false); });
    }
    placePopups();
}

void PlayScene::placePopups() {
    for (Panel* p : {&resultPanel, &continuePopup, &settingsPopup, &ratingPopup})
        centrePanel(*p);
    // The banner is placed as loaded; its holder is pinned to the middle, so laying it out for the
    // visible size centres it on a screen of any width.
    if (recordBanner.node) pf::Layout::applySize(*recordBanner.node, pf::Director::instance().visibleSize());
}

void PlayScene::onShown() {
    BaseScene::onShown();
    resetUI();
    unscheduleUpdate();
    scheduleUpdate();
    schedule([this](float dt) { showStar(dt); }, 8.0f, "showStar", REPEAT_FOREVER, 8.0f);
}

void PlayScene::onHidden() {
    BaseScene::onHidden();
    unscheduleAllCallbacks();
    while (pf::Node* dialog = getChildByName(adbreak::BACKGROUND_DIALOG_NAME))
        dialog->removeFromParent();
}

void PlayScene::resetUI() {
    if (boardLayer) boardLayer->setVisible(true);
    if (rootTimeline) rootTimeline->play("in", false);
    for (Panel* p : {&newBestPanel, &newBestBadge, &scorePanel, &praisePanel, &comboPanel}) {
        if (!p->node) continue;
        p->node->setVisible(false);
        if (p->timeline) p->timeline->gotoFrameAndPlay(0, 0, false);
    }
    bindPopupTimelines();
    const auto& sound = SoundManager::getInstance();
    setFrame(settingsPopup.node, "icon_s_shake", sound.isCloseVibrate ? SHAKE_OFF_ICON : SHAKE_ICON);
    setFrame(settingsPopup.node, "icon_s_voice", sound.effectMute ? VOICE_OFF_ICON : VOICE_ICON);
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
    remakeTimeline(settingsPopup, SETTINGS_LAYOUT);
    if (settingsPopup.timeline)
        settingsPopup.timeline->setAnimationEndCallback("out", [this] {
            settingsPopup.node->setVisible(false);
            settingsClosing = false;
        });
    remakeTimeline(recordBanner, RECORD_LAYOUT);

    remakeTimeline(continuePopup, CONTINUE_LAYOUT);
    if (pf::TimelinePtr t = continuePopup.timeline) {
        t->setAnimationEndCallback("in", [this] {
            if (continueAnswered) return;
            continueAnswered = true; // the countdown ran out
            realOver();
            continuePopup.timeline->play("out", false);
        });
        t->setFrameEventCallback([](const std::string& event) {
            pf::Log::printf("%s", event.c_str());
            if (event == "count") SoundManager::getInstance().playEffect("res/sound/time_count.mp3");
        });
        t->setAnimationEndCallback("out", [this] {
            pf::Audio::resumeMusic();
            continueAnswered = false;
            continuePopup.node->setVisible(false);
        });
    }

    remakeTimeline(resultPanel, profile_.gameOverLayout);
    if (resultPanel.timeline)
        resultPanel.timeline->setAnimationEndCallback("out", [this] {
            resultPanel.node->setVisible(false);
            resultClosing = false;
        });
}

void PlayScene::openSettings() {
    if (playState != PLAYING || paused || noviceGuide || !mayPause()) return;
    buttonSound();
    paused = true;
    showPanel(settingsPopup);
}

void PlayScene::closeSettings() {
    if (settingsClosing) return;
    buttonSound();
    settingsClosing = true;
    if (settingsPopup.timeline) settingsPopup.timeline->play("out", false);
    paused = false;
}

void PlayScene::restartFromSettings() {
    if (settingsClosing) return;
    unschedule(adbreak::TIMER_KEY);
    while (pf::Node* dialog = getChildByName(adbreak::BACKGROUND_DIALOG_NAME))
        dialog->removeFromParent();
    settingsClosing = true;
    resetBoosters();
    buttonSound();
    score = 0;
    keys::set(profile_.keys.newGame, true);
    keys::set(profile_.keys.score, 0);
    reviveCount = 0;
    keys::set(profile_.keys.revives, 0);
    restart();
    if (settingsPopup.timeline) settingsPopup.timeline->play("out", false);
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
    writePopup(out, "continue", continuePopup);
    writePopup(out, "result", resultPanel);
    writePopup(out, "newRecord", recordBanner);
    writePopup(out, "settings", settingsPopup);
    writePopup(out, "rating", ratingPopup);
    out.endArray();
    // Seconds left on the continue offer's countdown while it runs, else null.
    out.key("continueCountdown");
    const pf::Timeline* countdown = continuePopup.timeline.get();
    if (continuePopup.node && continuePopup.node->isVisible() && countdown && !continueAnswered &&
        countdown->hasAnimation("in") &&
        countdown->endFrame() == countdown->data().animations.at("in").second) {
        out.number(float(countdown->endFrame() - countdown->currentFrame()) / countdown->fps());
    } else {
        out.null();
    }
    out.key("paused").boolean(paused);
    out.key("reviveCount").integer(reviveCount);
    out.key("pendingReward").integer(pendingReward);
    out.key("bannerRequests").integer(bannerRequests());
}
