// The rotate booster. Switched on, a tap on a tray piece turns it into its successor shape; the
// cost label counts the pieces turned away from their shape at switch-on. A placement charges that
// count to the stock, switching off undoes every turn for free. A used-up stock gives way to the
// refill button, which a rewarded ad pays once per game.
//
//   off --btn_r--> on (shapes recorded) --tap--> on, "-n" --btn_r--> off, shapes restored, free
//                                                         --placement--> off, n charged

#include "board/keys.hpp"
#include "board/timer_keys.hpp"
#include "bridge/bridge.hpp"
#include "classic/classic_tunables.hpp"
#include "classic/game_scene.hpp"
#include "effects/sound_manager.hpp"
#include "pieces/block_factory.hpp"
#include "platform/scene/button.hpp"
#include "platform/scene/label.hpp"

#include <cmath>

namespace {

void show(pf::Node* node, bool visible) {
    if (node) node->setVisible(visible);
}

void setLabel(pf::Label* label, const std::string& text) {
    if (label) label->setString(text);
}
} // namespace

std::array<int, GameScene::TRAY_SLOTS> GameScene::trayShapes() const {
    std::array<int, TRAY_SLOTS> shapes{};
    for (int s = 0; s < TRAY_SLOTS; ++s)
        shapes[s] = trayBlocks()[s] ? trayBlocks()[s]->shapeId : classic::RotateBook::NO_PIECE;
    return shapes;
}

void GameScene::setRotateTextures(bool on) {
    if (!rotateButton_) return;
    const char* picture = on ? classic::ROTATE_ON : classic::ROTATE_OFF;
    rotateButton_->loadTextures(picture, picture);
}

void GameScene::pressRotate() {
    if (playState() == rules::GAME_OVER || noviceGuide()) return;
    rotateMode_ = !rotateMode_;
    SoundManager::getInstance().playEffect(SoundManager::BUTTON_SOUND);
    setRotateTextures(rotateMode_);
    if (rotateMode_) {
        enterRotateMode();
    } else {
        book_.undo(); // nothing is charged
        exitRotateMode();
    }
    refreshBtn();
}

void GameScene::pressRefill() {
    if (playState() == rules::GAME_OVER) return;
    SoundManager::getInstance().playEffect(SoundManager::BUTTON_SOUND);
    setPendingReward(classic::REWARD_REFILL);
    showRewarded();
}

// The stock is set to 3, not raised by 3. An unearned ad changes no counter but still refreshes
// the buttons.
void GameScene::grantRefill(bool earned) {
    if (earned) {
        keys::set(keys::curUseCount, ++rewardRefills_);
        rotationsLeft_ = classic::ROTATIONS_PER_GAME;
        keys::set(keys::refreshBtnCount, rotationsLeft_);
        keys::set(keys::curRewardRefreshCount, ++rewardRefillsUsed_);
    }
    refreshBtn();
}

void GameScene::enterRotateMode() {
    show(stockLabel_, false);
    show(costLabel_, false);
    setLabel(costLabel_, "");
    book_.record(trayShapes());
}

void GameScene::refreshRotateBlock() {
    const Block* piece = holdBlock();
    if (!rotateMode_ || !piece) return;
    const int s = piece->slot;
    // With a stock of 1 and slot 0 turned, slot 1 is refused because 1 < 1 fails, while slot 0 may
    // go on turning.
    if (!book_.mayTurn(s, rotationsLeft_)) {
        releaseHold();
        return;
    }
    // The book must have recorded this slot with its piece in it, as NO_PIECE (-1) is no index
    // into the table.
    const int next = BlockFactory::getInstance().nextShape[book_.now(s)];
    reshapeSlot(s, next); // the held piece goes with its slot
    book_.turn(s, next);
    // Counted after the turn: a piece that has come round to its recorded shape drops out, so "-1"
    // can go back to empty.
    const int pending = book_.turnedCount();
    setLabel(costLabel_, pending ? std::to_string(-pending) : ""); // "-2"
}

void GameScene::onRotateTap() {
    refreshRotateBlock();
    checkPreBlock();
}

void GameScene::onPressed() {
    pressMove_ = {};
    scheduleOnce([this] { liftPress(); }, classic::LONG_PRESS_S, timers::LONG_PRESS);
}

void GameScene::onPressMoved(pf::Vec2 d) {
    pressMove_ += d;
    const float t = classic::PRESS_DRAG_PX;
    if (std::abs(pressMove_.x) <= t && std::abs(pressMove_.y) <= t) return;
    pressMove_ = {};
    liftPress();
}

void GameScene::onTouchOver() {
    unschedule(timers::LONG_PRESS);
}

void GameScene::onRotateDragStarted(int slot) {
    if (slot >= 0 && slot < TRAY_SLOTS) show(markers_[slot], false);
    unschedule(timers::LONG_PRESS);
}

void GameScene::onRotateDragEnded() {
    for (int s = 0; s < TRAY_SLOTS; ++s)
        show(markers_[s], trayBlocks()[s] != nullptr);
}

void GameScene::commitRotations() {
    rotateMode_ = false;
    // Read the count before exitRotateMode, which records the tray afresh and so brings it to 0.
    // With 3 left and 2 pieces turned, 1 is stored. mayTurn keeps the count within the stock, so
    // the result does not fall below 0.
    rotationsLeft_ -= book_.turnedCount();
    keys::set(keys::refreshBtnCount, rotationsLeft_);
    exitRotateMode();
    refreshBtn();
}

void GameScene::exitRotateMode() {
    show(stockLabel_, false);
    show(costLabel_, false);
    setLabel(costLabel_, "");
    for (int s = 0; s < TRAY_SLOTS; ++s)
        if (trayBlocks()[s]) reshapeSlot(s, book_.now(s));
    checkPreBlock();
    scheduleOnce([this] { checkGameOver(); }, classic::ROTATE_CHECK_S, timers::GAME_OVER_CHECK);
    book_.record(trayShapes());
}

void GameScene::refreshBtn() {
    if (rotationsLeft_ >= 1) {
        enterRotateMode();
        show(refillButton_, false);
        show(rotateButton_, true);
        if (rotateMode_) {
            show(stockLabel_, true);
            setLabel(stockLabel_, std::to_string(rotationsLeft_));
            show(costLabel_, true);
        }
        // The button at rest says how many turns are left, so it never looks spent.
        setLabel(restStockLabel_, std::to_string(rotationsLeft_));
        show(restStockLabel_, !rotateMode_);
        setRotateTextures(rotateMode_);
        isShowRefresh(rotateMode_);
    } else {
        showRefillButton();
    }
    if (noviceGuide()) {
        show(refillButton_, false);
        show(rotateButton_, false);
    }
}

// update calls this on every frame once the stock is used up, so it sets each state outright and
// must stay repeatable.
void GameScene::showRefillButton() {
    isShowRefresh(rotateMode_);
    show(refillButton_, true);
    show(rotateButton_, false);
    show(stockLabel_, false);
    show(costLabel_, false);
    if (refillButton_) {
        // One refill per game, whatever the ad says.
        const bool offered = isRewardedReady() && rewardRefillsUsed_ < 1;
        refillButton_->setEnabled(offered);
        refillButton_->setBright(offered);
    }
    if (noviceGuide()) show(refillButton_, false);
}

void GameScene::isShowRefresh(bool on) {
    for (int s = 0; s < TRAY_SLOTS; ++s) {
        // An empty slot gets no marker even with the mode on; a hidden marker's timeline goes back
        // to frame 0.
        const bool visible = on && trayBlocks()[s];
        show(markers_[s], visible);
        if (!markerTimelines_[s]) continue;
        if (visible)
            markerTimelines_[s]->play("in", true);
        else
            markerTimelines_[s]->gotoFrameAndPlay(0, 0, false);
    }
}
