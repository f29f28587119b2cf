// The tutorials' pointing hand: from a tray slot to the board cell it teaches, again and again.

#include "board/play_scene.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/sprite.hpp"

namespace {
constexpr const char* HAND_FRAME = "hand.png";
constexpr float HAND_SCALE = 1.2f;
constexpr pf::Vec2 HAND_ANCHOR{0.05f, 0.82f}; // the fingertip
constexpr int HAND_Z = 52;
constexpr float HAND_MOVE_S = 1.5f;
constexpr const char* HAND_WHILE_HELD = "handWhileHeld";
constexpr int POINTING_HAND_TAG = 1111;
} // namespace

void PlayScene::showPointingHand(pf::Vec2 from, pf::Vec2 to) {
    removePointingHand();
    pf::Node* root = rootLayout();
    if (!root) return;
    auto hand = pf::Sprite::createWithSpriteFrameName(HAND_FRAME);
    const pf::Vec2 start = root->convertToNodeSpace(from), end = root->convertToNodeSpace(to);
    hand->setScale(HAND_SCALE);
    hand->setAnchorPoint(HAND_ANCHOR);
    hand->setPosition(start);
    hand->setTag(POINTING_HAND_TAG);
    root->addChild(hand, HAND_Z);
    hand->runAction(pf::repeatForever(pf::sequence(pf::place(start), pf::moveTo(HAND_MOVE_S, end))));
    // Out of the way of the piece the player holds: the finger is showing the move already.
    pf::Sprite* shown = hand.get();
    hand->schedule([this, shown](float) { shown->setVisible(!holdBlock()); }, 0.0f, HAND_WHILE_HELD);
}

void PlayScene::removePointingHand() {
    // Either holder may be null before the layout exists.
    for (pf::Node* holder : {boardLayer(), rootLayout()})
        if (holder)
            while (holder->getChildByTag(POINTING_HAND_TAG))
                holder->removeChildByTag(POINTING_HAND_TAG);
}
