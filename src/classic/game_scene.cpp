/*
 * Builds the classic screen and answers the hooks that the shared PlayScene calls during a visit.
 * buildModeUI caches raw node pointers for the rotate and tutorial code, and a failed lookup
 * leaves a null that those users test for. The rotation stock lives both in members and under
 * saved keys: onGameBegins copies the keys into the members, while resetBoosters rewrites the keys
 * and leaves the counts in the members to that copy.
 */
#include "classic/game_scene.hpp"

#include "board/base_scene.hpp"
#include "board/keys.hpp"
#include "bridge/bridge.hpp"
#include "classic/classic_tunables.hpp"
#include "pieces/block_factory.hpp"
#include "platform/base/context.hpp"
#include "platform/scene/button.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/dump_writer.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"
#include "platform/scene/layout.hpp"
#include "telemetry/net_log_tool.hpp"

namespace {
// The one classic screen of a run: kept between visits, dropped by the context's reset(). A screen
// that could not be built is tried again on the next visit.
struct ClassicScreen {
    std::shared_ptr<GameScene> screen;
};
} // namespace

GameScene* GameScene::getInstance() {
    // A reference into the context's slot, so the assignment below fills the stored pointer
    // itself.
    std::shared_ptr<GameScene>& screen = pf::Context::value<ClassicScreen>(pf::Context::Stage::game).screen;
    if (!screen) screen = create();
    return screen.get();
}

std::shared_ptr<GameScene> GameScene::create() {
    auto scene = std::make_shared<GameScene>();
    if (!scene->createScreen()) return nullptr;
    // Read once, so onDropFunnel judges this screen by the launch count at its creation.
    scene->openAppTimes_ = keys::get(keys::openAppTimes11);
    return scene;
}

GameScene::GameScene() : PlayScene(ModeProfile::classic()) {}

void GameScene::initWithLevel(int newLevel) {
    // Stored before the visit begins, because onGameBegins and reportLevelFailed read the member
    // instead of taking an argument.
    level = newLevel;
    beginVisit(level);
}

void GameScene::update(float dt) {
    PlayScene::update(dt);
    runTime_ += dt;
    // Repeated each frame while the stock is empty, since an ad may become ready at any moment.
    // runTime_ is not reset between visits, so the two-second wait happens once.
    if (runTime_ >= classic::REFILL_FOLLOWS_AD_S && rotationsLeft_ <= 0) showRefillButton();
}

void GameScene::buildModeUI() {
    pf::Node* root = rootLayout();
    if (!root) return;
    for (int s = 0; s < TRAY_SLOTS; ++s) {
        markers_[s] = pf::findNode(this, "ani_rotate_loop_" + std::to_string(s));
        // A slot without a marker or timeline keeps its null, and the other slots still work.
        if (!markers_[s]) continue;
        markerTimelines_[s] = pf::Timeline::load(classic::MARKER_LAYOUT);
        if (!markerTimelines_[s]) continue;
        markerTimelines_[s]->runOn(*markers_[s]);
        markerTimelines_[s]->gotoFrameAndPlay(0, 0, false);
    }

    auto [popup, timeline] = pf::Layout::loadWithTimeline(classic::TUTORIAL_POPUP);
    if (popup) {
        const pf::Director& director = pf::Director::instance();
        const pf::Size visible = director.visibleSize();
        const pf::Size own = popup->contentSize();
        // The offset centres the popup: 1080 visible and 880 wide gives 100 from the visible
        // origin. That point is then converted, because the popup becomes a child of root.
        popup->setPosition(
            root->convertToNodeSpace(director.visibleOrigin() + pf::Vec2{(visible.width - own.width) / 2,
                                                                         (visible.height - own.height) / 2}));
        popup->setVisible(false);
        root->addChild(popup, classic::TUTORIAL_POPUP_Z);
        tutorialPopup_.node = popup.get();
        tutorialPopup_.timeline = std::move(timeline);
        if (tutorialPopup_.timeline) {
            tutorialPopup_.timeline->runOn(*popup);
            tutorialPopup_.timeline->gotoFrameAndPlay(0, 0, false);
        }
        tutorialOk_ = dynamic_cast<pf::Button*>(pf::findNode(popup.get(), "btn_n_ok"));
        if (tutorialOk_) {
            tutorialOk_->setEnabled(true);
            tutorialOk_->addClickEventListener([this](pf::Button&) { finishTutorial(); });
        }
    }

    refillButton_ = dynamic_cast<pf::Button*>(pf::findNode(root, "btn_r_ad"));
    rotateButton_ = dynamic_cast<pf::Button*>(pf::findNode(root, "btn_r"));
    if (refillButton_) refillButton_->addClickEventListener([this](pf::Button&) { pressRefill(); });
    if (rotateButton_) rotateButton_->addClickEventListener([this](pf::Button&) { pressRotate(); });
    stockLabel_ = dynamic_cast<pf::Label*>(pf::findNode(root, "BitmapFontLabel_2"));
    costLabel_ = dynamic_cast<pf::Label*>(pf::findNode(root, "BitmapFontLabel_reduce"));
    restStockLabel_ = dynamic_cast<pf::Label*>(pf::findNode(root, "btn_r_stock"));
    if (costLabel_) costLabel_->setString("");
}

// ---- the turn's hooks ----

bool GameScene::mayPick(int slot) const {
    if (!noviceGuide()) return true;
    // Steps 0 to 2 allow only the middle slot. Steps 3 and 4, the pause before the popup and the
    // popup itself, refuse every pick.
    return guideStep() < classic::GUIDED_STEPS && slot == classic::GUIDE_SLOT;
}

bool GameScene::gameOverCheckAllowed() const {
    // A piece that fits nowhere may still be turned into one that does. exitRotateMode schedules
    // the check once the mode is left.
    return !rotateMode_;
}

void GameScene::onGameBegins() {
    startLevel(level);
    rotateMode_ = false; // a visit or a new game starts with the booster off
    rotationsLeft_ = keys::get(keys::refreshBtnCount);
    rewardRefills_ = keys::get(keys::curUseCount);
    rewardRefillsUsed_ = keys::get(keys::curRewardRefreshCount);
    // The screen outlives a visit, so a popup left open earlier has to be put away here.
    hideTutorialPopup();
}

void GameScene::onDropFunnel() {
    if (openAppTimes_ > classic::FUNNEL_LAUNCHES) return;
    const bool afterAd = BaseScene::loadingShowed(); // the start-up ad was asked for in this run
    // Separate flags let one screen report a drop twice at most: once as 4 before the ad, once as
    // 6 after it.
    bool& sent = afterAd ? funnelAfterAdSent_ : funnelSent_;
    if (sent) return;
    sent = true;
    NetLogTool::getInstance().newUserProcess(openAppTimes_,
                                             afterAd ? classic::FUNNEL_DROP_AFTER_AD : classic::FUNNEL_DROP);
}

void GameScene::writeDump(pf::DumpWriter& out) const {
    PlayScene::writeDump(out);
    out.key("rotateMode").boolean(rotateMode_);
    out.key("rotationsLeft").integer(rotationsLeft_);
    // Turned but not yet charged: with 3 left and 2 pending, a placement leaves 1.
    out.key("rotationsPending").integer(rotationsPending());
    out.key("rewardRefillsUsed").integer(rewardRefillsUsed_);
}

void GameScene::reportLevelFailed() {
    failLevel(level);
}

void GameScene::resetBoosters() {
    rotateMode_ = false;
    keys::set(keys::curUseCount, 0);
    keys::set(keys::refreshBtnCount, classic::ROTATIONS_PER_GAME);
    keys::set(keys::curRewardRefreshCount, 0);
}

void GameScene::grantReward(int reward, bool earned) {
    // An unearned refill is passed on too, because grantRefill then still refreshes the buttons.
    if (reward == classic::REWARD_REFILL) grantRefill(earned);
}
