#pragma once
// The classic play screen: the shared play screen with what only this mode has, the first-game
// tutorial with its pointing hand and popup, the rotate booster with its refill by rewarded ad,
// and the new-player funnel. It fills the shared screen's hooks; the turn, the visits and the
// saved game are the shared screen's.
//
// Sources: game_scene.cpp (creation, its nodes, the hooks of a visit, the funnel), tutorial.cpp
// (the three guided placements), rotate.cpp (the booster and its buttons).

#include "board/play_scene.hpp"
#include "classic/rotate_book.hpp"

#include <array>
#include <memory>

namespace pf {
class Button;
class Label;
} // namespace pf

class GameScene : public PlayScene {
public:
    // The single classic screen, created on first use and kept for the life of the process;
    // null when its layout cannot be built.
    static GameScene* getInstance();
    // A screen of its own with its layout loaded (tests); null when the layout is missing.
    static std::shared_ptr<GameScene> create();

    GameScene();
    // Prepares a visit: geometry constants, the weight table, the board from "top_left", then
    // restart().
    void initWithLevel(int level);
    // The home screen sets the mode before a visit; this screen plays one mode, so it keeps nothing.
    void setSpecialLevel(bool /*moveMode*/) {}

    std::string className() const override { return "GameScene"; }
    void writeDump(pf::DumpWriter& out) const override;

    // The shared per-frame step; past 2 s of running, the refill button follows the ad's readiness.
    void update(float dt) override;

    // ---- tutorial (tutorial.cpp) ----
    // The pointing hand for the current step, from the middle slot to the step's target.
    void flushTutorialTip();
    // After a guided placement: the next step's board 0.5 s later, or after the third the last
    // tray and the popup 1.7 s after that.
    void nextStep();

    // ---- rotate booster (rotate.cpp) ----
    // The rotate and refill buttons, both labels and the slot markers, in line with the stock.
    void refreshBtn();
    void isShowRefresh(bool show);
    // Records the tray's shapes; rotate mode itself is switched by the button.
    void enterRotateMode();
    // The held piece turned to its successor shape, when the stock allows.
    void refreshRotateBlock();
    // Every tray piece rebuilt in its current shape; the bookkeeping starts afresh.
    void exitRotateMode();
    // A refill ad closed: when earned, the stock is whole again and the game's refill is used.
    void grantRefill(bool earned);

    bool rotateMode() const { return rotateMode_; }
    int rotationsLeft() const { return rotationsLeft_; }
    int rotationsPending() const { return book_.turnedCount(); }
    int rewardRefillsUsed() const { return rewardRefillsUsed_; }
    const classic::RotateBook& rotateBook() const { return book_; }

    int level = 1;

protected:
    bool mayPick(int slot) const override;
    bool gameOverCheckAllowed() const override;
    std::optional<pf::Rect> guideTarget() const override;
    void afterGuidedDrop() override;
    bool tutorialDue() const override;
    void startTutorial() override;
    bool rotateModeOn() const override { return rotateMode_; }
    void onRotateTap() override;
    // The press: the long press (0.5 s) starts; a move past 20 px on either axis lifts it at once.
    void onPressed() override;
    void onPressMoved(pf::Vec2 d) override;
    void onTouchOver() override;
    void onRotateDragStarted(int slot) override;
    void onRotateDragEnded() override;
    void commitRotations() override;
    void onGameBegins() override;
    void afterRestart() override { refreshBtn(); }
    void onDropFunnel() override;
    // The rotate markers, the tutorial popup with "btn_n_ok", the rotate and refill buttons with
    // their labels.
    void buildModeUI() override;
    void reportLevelFailed() override;
    // Play again: the rotate stock whole, the refill offered again, the booster off.
    void resetBoosters() override;
    // The refill branch of "rewardedClosed".
    void grantReward(int reward, bool earned) override;

private:
    void finishTutorial();
    void hideTutorialPopup();

    void pressRotate();
    void pressRefill();
    // refreshBtn's half for a used-up stock: the refill button in place of the rotate button.
    void showRefillButton();
    void setRotateTextures(bool on);
    std::array<int, TRAY_SLOTS> trayShapes() const;

    // ---- rotate booster ----
    bool rotateMode_ = false;
    int rotationsLeft_ = 0;
    int rewardRefills_ = 0;
    int rewardRefillsUsed_ = 0;
    classic::RotateBook book_;
    pf::Vec2 pressMove_{}; // the pressed finger's move so far
    float runTime_ = 0;    // shown time since creation; the refill button follows the ad after 2 s

    // ---- telemetry ----
    int openAppTimes_ = 0;
    bool funnelAfterAdSent_ = false;
    bool funnelSent_ = false;

    // ---- nodes ----
    pf::Button* rotateButton_ = nullptr;
    pf::Button* refillButton_ = nullptr;
    pf::Label* stockLabel_ = nullptr;
    pf::Label* costLabel_ = nullptr;
    pf::Label* restStockLabel_ = nullptr; // the stock on the button at rest (switched on, stockLabel_)
    std::array<pf::Node*, TRAY_SLOTS> markers_{};
    std::array<pf::TimelinePtr, TRAY_SLOTS> markerTimelines_{};
    ui::Panel tutorialPopup_;
    pf::Button* tutorialOk_ = nullptr;
};
