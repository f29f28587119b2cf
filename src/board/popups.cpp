// The screen's build order, the popups' fresh timelines for each showing, the pause button and
// the settings popup, and the popups' part of the state dump.
//
// Popups are layouts with a timeline: shown by playing "in", hidden when "out" ends. While a popup
// leaves, a second press of its buttons is refused (the settings popup's and the end of a game's
// own state).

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
using ui::buttonSound;
using ui::onRelease;
} // namespace

bool PlayScene::initUI() {
    end_.buildPopups(root_.node, profile_.gameOverLayout, [this](bool watchAd) {
        if (watchAd)
            showRewarded(); // the revive when it is watched to the end
        else
            realOver();
    });
    if (!initBoardUI()) return false;
    buildModeUI();
    using rules::TurnEvent;
    settings_.build(
        root_.node, profile_.music,
        {.mayOpen = [this] { return turn_.can(TurnEvent::Pause) && !game_.noviceGuide && mayPause(); },
         .opened = [this] { turn_.on(TurnEvent::Pause); },
         .closed = [this] { turn_.on(TurnEvent::Resume); },
         .restart = [this] { restartFromSettings(); }});
    end_.buildButtons(
        this, [this] { playAgain(); }, [this] { return scores_.best(); });
    placePopups();
    return true;
}

void PlayScene::placePopups() {
    end_.place();
    settings_.place();
}

void PlayScene::restartFromSettings() {
    unschedule(adbreak::TIMER_KEY);
    while (pf::Node* dialog = getChildByName(adbreak::BACKGROUND_DIALOG_NAME))
        dialog->removeFromParent();
    resetBoosters();
    scores_.setScore(0);
    keys::set(profile_.keys.newGame, true);
    keys::set(profile_.keys.score, 0);
    end_.setReviveCount(0);
    keys::set(profile_.keys.revives, 0);
    restart();
    showBackgroundAd();
}

namespace {

void writePopup(pf::DumpWriter& out, const char* role, const ui::Panel& popup) {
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
    writePopup(out, "continue", end_.offer());
    writePopup(out, "result", end_.results());
    writePopup(out, "newRecord", end_.recordBanner());
    writePopup(out, "settings", settings_.panel());
    writePopup(out, "rating", end_.rating());
    out.endArray();
    // Seconds left on the continue offer's countdown while it runs, else null.
    out.key("continueCountdown");
    const pf::Timeline* countdown = end_.offer().timeline.get();
    if (end_.offer().shown() && countdown && !end_.offerAnswered() && countdown->hasAnimation("in") &&
        countdown->endFrame() == countdown->data().animations.at("in").second) {
        out.number(float(countdown->endFrame() - countdown->currentFrame()) / countdown->fps());
    } else {
        out.null();
    }
    out.key("paused").boolean(turn_.paused());
    out.key("reviveCount").integer(end_.reviveCount());
    out.key("pendingReward").integer(end_.pendingReward());
    out.key("bannerRequests").integer(bannerRequests());
}
