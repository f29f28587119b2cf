#pragma once
// The real classic screen, headless, entered as the home screen enters it, with the keys of the
// store set first: a first launch (the tutorial), or a game proper with a given rotation stock.

#include "board/keys.hpp"
#include "board/play_scene_test_access.hpp"
#include "board/script_probe.hpp"
#include "classic/game_scene.hpp"
#include "pieces/block_factory.hpp"
#include "platform/base/audio.hpp"
#include "platform/scene/button.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "support/frames.hpp"
#include "support/harness.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>

namespace classic_test {

inline constexpr int EMPTY = -1;

class ClassicScreen : public testing::Test {
protected:
    void SetUp() override {
        for (const char* sheet :
             {"res/csb/cube.plist", "res/csb/item.plist", "res/csb/main.plist", "res/csb/popup.plist"})
            pf::SpriteFrameCache::instance().addSheet(sheet);
        pf::Log::clearRecent();
    }

    // Builds the screen and makes the visit: getInstance's steps, then initWithLevel(1).
    void enter() {
        screen_ = GameScene::create();
        ASSERT_NE(screen_, nullptr) << "the classic layout did not build";
        h.run(screen_);
        screen_->setNoviceGuide(false);
        screen_->initWithLevel(1);
        s = screen_.get();
        h.advance(0.5f); // the deal has popped in
    }
    // A game proper: the tutorial done, `stock` rotations left, the rewarded ad as `adReady`.
    void enterGame(int stock = 3, bool adReady = true) {
        keys::set(keys::isFinishGuide, true);
        keys::set(keys::refreshBtnCount, stock);
        rewardedReady(adReady);
        enter();
    }

    void rewardedReady(bool ready) {
        h.host().setHandler("com/game/ad/AdSDK", "isRewardedReady", "()Z",
                            [ready](const auto&) { return pf::HostValue(ready); });
    }

    void setTray(int a, int b, int c) {
        const int shapes[] = {a, b, c};
        for (int slot = 0; slot < GameScene::TRAY_SLOTS; ++slot)
            shapes[slot] == EMPTY ? s->clearSlot(slot) : s->flushPreblock(slot, shapes[slot]);
        h.advance(0.35f);
    }
    void clearBoard() {
        for (int r = 0; r < rules::kBoardSize; ++r)
            for (int c = 0; c < rules::kBoardSize; ++c)
                PlaySceneTestAccess::removeCell(*s, r, c);
    }
    int shapeIn(int slot) const { return s->trayBlocks()[slot] ? s->trayBlocks()[slot]->shapeId : EMPTY; }

    template <class T = pf::Node> T* node(const std::string& name) const {
        return dynamic_cast<T*>(pf::findNode(s, name));
    }
    bool shown(const std::string& name) const {
        const pf::Node* n = node(name);
        return n && n->isVisibleInTree();
    }
    std::string text(const std::string& name) const {
        const auto* label = node<pf::Label>(name);
        return label ? label->text() : "(none)";
    }
    // A finger's tap on the middle of a node.
    void tapNode(const pf::Node* n) {
        ASSERT_NE(n, nullptr);
        const pf::Rect r = n->worldBoundingBox();
        h.tap({r.midX(), r.midY()});
        h.frame();
    }
    void tapNode(const std::string& name) { tapNode(node(name)); }
    void tapSlot(int slot) {
        h.tap(*PlayScreenProbe(*s).slotWorldPosition(slot));
        h.frame();
    }

    // Picks up the piece of `slot` and lets go with its origin over board cell (row, col).
    void dragTo(int slot, int row, int col) {
        ASSERT_NE(s->trayBlocks()[slot], nullptr) << "slot " << slot << " is empty";
        const pf::Vec2 grab = *PlayScreenProbe(*s).slotWorldPosition(slot);
        h.down(grab);
        h.move(grab + pf::Vec2{0, 40}); // past the rotate mode's 20 px: a drag
        h.frame();
        const pf::Vec2 origin = *PlayScreenProbe(*s).draggedPieceOrigin();
        const pf::Vec2 to = grab + pf::Vec2{0, 40} + (s->cellCenters()[row][col] - origin);
        h.move(to);
        h.frame();
        h.up(to);
        h.frame();
    }

    int hostCalls(const std::string& method) const {
        const auto& calls = const_cast<testing_support::Harness&>(h).host().calls();
        return int(
            std::count_if(calls.begin(), calls.end(), [&](const auto& c) { return c.method == method; }));
    }

    testing_support::Harness h;
    std::shared_ptr<GameScene> screen_;
    GameScene* s = nullptr;
};

} // namespace classic_test
