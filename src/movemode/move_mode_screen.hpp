#pragma once
// The move-mode play screen: the shared play screen with its own keys, files, layouts and music
// (ModeProfile::moveMode), plus the board's slide after every tray, the arrows that announce the
// next slide's direction, and the mode's own tutorial. It has no rotate booster and reports
// nothing to telemetry.
//
// A tray, as the player meets it: piece 1 placed; piece 2 placed, 0.3 s later a direction is
// drawn and the arrows announce it (1.6 s); piece 3 placed, the board slides (0.7 s), then the new
// tray is dealt and saved, and the game-over check follows on the slid board.

#include "board/play_scene.hpp"
#include "movemode/sp_direction.hpp"

#include <array>
#include <memory>
#include <string>
#include <vector>

class SpecialLevelGameScene : public PlayScene {
public:
    // The single move-mode screen, created on first use and kept for the life of the process;
    // null when its layout cannot be built.
    static SpecialLevelGameScene* getInstance();
    // A screen of its own with its layout loaded (tests); null when the layout is missing.
    static std::shared_ptr<SpecialLevelGameScene> create();

    SpecialLevelGameScene();
    // Prepares a visit: geometry, the weight table, the candidate directions when the move-mode
    // flag is set, the board from "top_left", then restart().
    void initWithLevel(int level);
    // The home screen sets it before every visit.
    void setSpecialLevel(bool moveMode) { specialLevel_ = moveMode; }
    bool specialLevel() const { return specialLevel_; }
    void restart() override;

    // Starts the slide of every board cell one step in direction d, wrapping around the edges.
    void moveDirection(int d);
    // Makes d the current direction, stores it and announces it with the arrows.
    void changeDirection(int d);
    // Deals the tray of a file in the saved-game format (its board is ignored); false when there
    // is no such file.
    bool readGameData1(const std::string& path);

    int currentDirection() const { return currentDirection_; }
    const std::vector<int>& directionList() const { return directionList_; }
    // From the start of a slide until the tray is dealt after it.
    bool shifting() const { return turnPhase() == rules::TurnPhase::Shifting; }
    // The arrow under storage cell (row, column); null when it could not be made.
    SPDirection* arrow(int row, int column) const;
    const ui::Panel& tutorialBanner() const { return tutorialBanner_; }

    std::string className() const override { return "SpecialLevelGameScene"; }
    void writeDump(pf::DumpWriter& out) const override;
    void onShown() override;

    int level = 1;

protected:
    // The screen's own nodes: the tutorial banner and the 100 arrows under the cells.
    void buildModeUI() override;
    bool mayPause() const override;
    void afterDrop() override;
    bool shiftDue() const override;
    void shiftBoard() override;
    bool gameOverCheckAllowed() const override;
    // ---- the tutorial (tutorial.cpp) ----
    bool tutorialDue() const override;
    void startTutorial() override;
    bool mayPick(int slot) const override;
    std::optional<pf::Rect> guideTarget() const override;
    void afterGuidedDrop() override;

private:
    // The tutorial's next step after a guided placement, 0.5 s later.
    void nextStep();
    void onGuideTip();
    // The banner, a new tray, the tutorial stored as done and the game saved.
    void finishTutorial();
    // The hand, and the ghost or the hint, of the current step.
    void flushTutorialTip();

    // The delayed draw after the second piece of a tray.
    void drawDirection();

    bool specialLevel_ = false;
    int currentDirection_ = 0;
    std::vector<int> directionList_;
    std::array<std::array<SPDirectionPtr, StateWriter::STORAGE>, StateWriter::STORAGE> arrows_{};
    ui::Panel tutorialBanner_;
};
