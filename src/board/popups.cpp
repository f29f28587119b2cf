// The screen's build order, the popups' fresh timelines for each showing, the pause button and
// the settings popup, and the popups' part of the state dump.
//
// Popups are layouts with a timeline: shown by playing "in", hidden when "out" ends. While a popup
// leaves, a second press of its buttons is refused (the settings popup's own, resultClosing_).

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
#include "platform/scene/widgets.hpp"

#include <functional>

namespace {

constexpr const char* RECORD_LAYOUT = "res/csb/New_record.csb";
constexpr const char* CONTINUE_LAYOUT = "res/csb/popup_continue.csb";
constexpr const char* RATING_LAYOUT = "res/csb/popup_support.csb";
constexpr int RATING_Z = 1400;

void buttonSound() {
    SoundManager::getInstance().playEffect(SoundManager::BUTTON_SOUND);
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
    resultPanel_ = ui::attachPanel(root_, profile_.gameOverLayout, 0, {});
    recordBanner_ = ui::attachPanel(root_, RECORD_LAYOUT, 0, {});
    continuePopup_ = ui::attachPanel(root_, CONTINUE_LAYOUT, 0, {});
    onRelease(continuePopup_.node, "btn_close", [this] { answerContinue(false); });
    onRelease(continuePopup_.node, "btn_n_ad", [this] { answerContinue(true); });
}

void PlayScene::buildButtons() {
    onRelease(root_, "btn_pause", [this] { openSettings(); });

    settings_.build(
        root_, profile_.music, [this] { closeSettings(); }, [this] { restartFromSettings(); });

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
        share(scores_.best());
    });

    ratingPopup_ = ui::attachPanel(this, RATING_LAYOUT, RATING_Z, {});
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
    for (Panel* p : {&resultPanel_, &continuePopup_, &ratingPopup_})
        centrePanel(*p);
    settings_.place();
    // The banner is placed as loaded; its holder is pinned to the middle, so laying it out for the
    // visible size centres it on a screen of any width.
    if (recordBanner_.node)
        pf::Layout::applySize(*recordBanner_.node, pf::Director::instance().visibleSize());
}

void PlayScene::bindPopupTimelines() {
    settings_.reset();
    // The result panel left leaving on the last visit (home pressed inside its "out") loses that
    // "out" with its old timeline: it finishes leaving now, or play again would be refused for good.
    if (resultClosing_ && resultPanel_.node) resultPanel_.node->setVisible(false);
    resultClosing_ = false;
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
    if (!turn_.can(rules::TurnEvent::Pause) || settings_.leaving() || noviceGuide_ || !mayPause()) return;
    buttonSound();
    turn_.on(rules::TurnEvent::Pause);
    settings_.open();
}

void PlayScene::closeSettings() {
    if (settings_.leaving()) return;
    buttonSound();
    settings_.leave();
    turn_.on(rules::TurnEvent::Resume);
}

void PlayScene::restartFromSettings() {
    if (settings_.leaving()) return;
    unschedule(adbreak::TIMER_KEY);
    while (pf::Node* dialog = getChildByName(adbreak::BACKGROUND_DIALOG_NAME))
        dialog->removeFromParent();
    resetBoosters();
    buttonSound();
    scores_.setScore(0);
    keys::set(profile_.keys.newGame, true);
    keys::set(profile_.keys.score, 0);
    reviveCount_ = 0;
    keys::set(profile_.keys.revives, 0);
    restart();
    settings_.leave();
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
    writePopup(out, "settings", settings_.panel());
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
