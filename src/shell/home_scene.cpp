/*
 * Builds the home screen from its layout and turns a button press into the next scene. Set-up
 * fills the animation cache, attaches the layout, writes the scores and wires the buttons by node
 * name. A mode press goes through startMode, which locks further choices and sets a timer, to
 * enterMode, which swaps the scene or unlocks the screen again. The same lock, enteringGame, tells
 * onHidden whether to switch to the play screen's textures.
 */
#include "shell/home_scene.hpp"

#include "board/keys.hpp"
#include "bridge/bridge.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/dump_writer.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/widgets.hpp"
#include "shell/screen_textures.hpp"

#include <string>

namespace {

// Pads on the left and never cuts: 7 with 3 digits gives "007", 12 with 1 digit gives "12".
std::string numbered(int i, int digits) {
    std::string n = std::to_string(i);
    if (static_cast<int>(n.size()) < digits) n.insert(0, static_cast<std::size_t>(digits) - n.size(), '0');
    return n;
}

void runForever(pf::Node* node, const pf::AnimationPtr& animation) {
    if (node && animation) node->runAction(pf::repeatForever(pf::animate(animation)));
}

} // namespace

std::shared_ptr<HomeScene> HomeScene::create() {
    auto scene = std::make_shared<HomeScene>();
    return scene->init() ? scene : nullptr;
}

pf::AnimationPtr HomeScene::numberedFrames(const std::string& prefix, int digits, const std::string& suffix,
                                           bool logEachName) {
    auto animation = std::make_shared<pf::Animation>();
    animation->delayPerFrame = ANIMATION_FRAME_S;
    const auto& cache = pf::SpriteFrameCache::instance();
    // Numbers start at 1 and the first gap ends the run: with 001, 002 and 004 cached the
    // animation has two frames. The result is never null but has no frames when number 1 is
    // missing.
    for (int i = 1; i <= MAX_ANIMATION_FRAMES; ++i) {
        const std::string name = prefix + numbered(i, digits) + suffix;
        if (logEachName) pf::Log::write(name);
        pf::SpriteFramePtr frame = cache.get(name);
        if (!frame) break;
        animation->frames.push_back(std::move(frame));
    }
    return animation;
}

bool HomeScene::init() {
    auto& animations = pf::AnimationCache::instance();
    animations.add(CLASSIC_ANIMATION, numberedFrames("aniad_classic_", 3, ".png", false));
    animations.add(MOVE_ANIMATION, numberedFrames("aniad_subsys_", 1, ".png", true));

    const pf::LoadedLayout layout = pf::Layout::loadWithTimeline(LAYOUT);
    // A layout that did not load does not fail set-up: the scene stays without it, and the steps
    // below that look nodes up by name skip what they do not find.
    if (layout.root) {
        pf::Layout::applySize(*layout.root, pf::Director::instance().visibleSize());
        addChild(layout.root);
        setLayoutRoot(layout.root);
        timeline_ = layout.timeline;
        if (timeline_) {
            timeline_->runOn(*layout.root);
            timeline_->play(ANIMATION_IN, false);
        }
    }

    // Kept in a field so that sharing sends the same number the label shows, even if the stored
    // record changes while this screen is up.
    classicBest_ = keys::get(keys::recordCoin);
    if (auto* label = dynamic_cast<pf::Label*>(pf::findNode(this, "lb_classic_best")))
        label->setString(std::to_string(classicBest_));
    if (auto* label = dynamic_cast<pf::Label*>(pf::findNode(this, "lb_subs_best")))
        label->setString(std::to_string(keys::get(keys::recordCoinNew)));

    attachButtons();
    showSoundIcon();
    runForever(pf::findNode(this, "aniad_classic"), animations.get(CLASSIC_ANIMATION));
    runForever(pf::findNode(this, "aniad_subs"), animations.get(MOVE_ANIMATION));
    return true;
}

void HomeScene::attachButtons() {
    // A name with no node, or with a node that is not a button, is skipped, so a layout may leave
    // a button out.
    auto onClick = [this](const char* name, std::function<void()> action) {
        if (auto* button = dynamic_cast<pf::Button*>(pf::findNode(this, name)))
            button->addClickEventListener([action = std::move(action)](pf::Button&) { action(); });
    };
    onClick("btn_classic", [this] { startMode(screen_flow::classicEntry()); });
    onClick("btn_crazymove", [this] { startMode(screen_flow::moveModeEntry()); });
    onClick("Button_rank", [] {
        SoundManager::getInstance().playEffect(SoundManager::BUTTON_SOUND);
        showLeaderBoard();
    });
    onClick("Button_share", [this] {
        SoundManager::getInstance().playEffect(SoundManager::BUTTON_SOUND);
        share(classicBest_);
    });
    onClick("Button_voice", [this] { switchSound(); });
}

void HomeScene::startMode(const screen_flow::ModeEntry& entry) {
    if (!entry) {
        // A mode whose screen is not part of this build: the button stays quiet and the screen usable.
        pf::Log::write("that mode is not available");
        return;
    }
    // Checked after the empty entry, so an unavailable mode does not use up the screen's one
    // choice; a second press during the wait ends here without a sound.
    if (enteringGame) return;
    enteringGame = true;
    SoundManager::getInstance().playEffect(SoundManager::BUTTON_SOUND);
    if (timeline_) timeline_->play(ANIMATION_OUT, false);
    unschedule(ENTER_TIMER);
    // The entry is captured by copy, because the reference need only stay valid for this call
    // while the timer fires a second later.
    scheduleOnce([this, entry] { enterMode(entry); }, ENTER_DELAY_S, ENTER_TIMER);
}

void HomeScene::enterMode(const screen_flow::ModeEntry& entry) {
    // On success enteringGame stays true, since onHidden reads it as this screen leaves to decide
    // on the play textures.
    if (pf::ScenePtr next = entry()) {
        screen_flow::replaceRunning(next);
        return;
    }
    // The mode's screen could not be built (the loaders said why): rather than a home screen whose
    // buttons have gone, it comes back and takes a choice again; the next press tries once more.
    pf::Log::error("the chosen mode's screen could not be built; back to the home screen");
    enteringGame = false;
    if (timeline_) timeline_->play(ANIMATION_IN, false);
}

void HomeScene::switchSound() {
    SoundManager& sound = SoundManager::getInstance();
    sound.switchSound(); // both mute flags, each stored under its key
    // Must follow the switch, as the icon is chosen from the effect mute flag just changed.
    showSoundIcon();
    sound.playEffect(SoundManager::BUTTON_SOUND); // unheard when effects are now muted
}

void HomeScene::showSoundIcon() {
    pf::Node* button = pf::findNode(this, "Button_voice");
    if (!button) return;
    // The icon follows the effects flag alone; the state of the music does not change it.
    if (auto* icon = dynamic_cast<pf::Sprite*>(pf::findNode(button, "icon_s_voice")))
        icon->setSpriteFrame(SoundManager::getInstance().effectMute ? SOUND_OFF_ICON : SOUND_ON_ICON);
}

void HomeScene::setShowBanner(bool /*show*/) {
    showBannerOnEnter = true;
}

// Both run between two frames: the screen leaving has drawn its last one, the next has drawn none.
void HomeScene::onShown() {
    screen_textures::use(screen_textures::Screen::home);
    pf::Scene::onShown();
    if (showBannerOnEnter) showBanner();
    pf::Audio::stopMusic(); // the loaded track stays loaded
}

void HomeScene::onHidden() {
    pf::Scene::onHidden();
    // Leaving for a play screen: its art takes the place of this screen's.
    if (enteringGame) screen_textures::use(screen_textures::Screen::play);
}

void HomeScene::writeDump(pf::DumpWriter& out) const {
    out.key("enteringGame").boolean(enteringGame);
    out.key("showBanner").boolean(showBannerOnEnter);
}
