#pragma once
// The play screen both modes share: the board, placement, line clearing and scoring, the tray. A mode's
// screen derives from it; what differs as data is the ModeProfile, as behaviour the hooks
// (play_hooks.hpp). Its parts hold their state beside their code and are tested alone: the score board,
// the score's panels, the end of a game, the settings popup, the board geometry, the tray, the piece under
// the finger, the per-game values and counters, the board's looks, a piece's fit (each in the file of its
// name). The operations below keep the game's names, forwarding where the work moved. The board, the tray
// and the held piece change only through the writer (state_writer.hpp); the turn (rules/turn.hpp)
// decides every event. Every position here is in world space: the board layer is placed so that its own
// space is world space.

#include "board/base_scene.hpp"
#include "board/board_geometry.hpp"
#include "board/game_end.hpp"
#include "board/game_values.hpp"
#include "board/mode_profile.hpp"
#include "board/panel.hpp"
#include "board/piece_drag.hpp"
#include "board/play_hooks.hpp"
#include "board/rules/turn.hpp"
#include "board/score_board.hpp"
#include "board/score_panels.hpp"
#include "board/settings_popup.hpp"
#include "board/state_writer.hpp"
#include "board/tray.hpp"
#include "pieces/block.hpp"
#include "pieces/ublock.hpp"
#include "platform/scene/layout.hpp"

#include <string>

using MapVec2 = rules::MapCell; // a board cell: x the column, y the row

class PlayScene : public BaseScene, public PlayHooks {
public:
    static constexpr int TRAY_SLOTS = rules::kTraySlots;
    using BoardGrid = StateWriter::Grid; // [row][column]; only 0..7 are used
    using TraySlots = StateWriter::Slots;

    explicit PlayScene(const ModeProfile& profile);
    ~PlayScene() override;

    // ---- creation and layout (play_scene.cpp) ----
    // The root layout, the board layer, the tray anchors and labels; false without "game_root".
    bool setupLayout(const pf::LoadedLayout& layout);
    bool createScreen();        // a mode's creation, once; false when the layout cannot be built
    void beginVisit(int level); // a visit: geometry, the generator for `level`, board, restart()
    void initBoardGeometry();   // cell centres and rectangles from "top_left"; empties the board
    void placeBoardGeometry();  // the same, the board's cells untouched
    const ModeProfile& profile() const { return profile_; }
    virtual void restart(); // resumes the saved game, else the tutorial when due, else a new deal

    // ---- the game's state, read-only ----
    const rules::PlayModel& model() const { return state_.model(); }
    const BoardGrid& board() const { return state_.board(); }
    const TraySlots& trayBlocks() const { return state_.pieces(); }
    const TraySlots& trayPreviews() const { return state_.previews(); }
    const TraySlots& trayGhosts() const { return state_.ghosts(); }
    Block* holdBlock() const { return state_.held(); } // the piece under the finger, or null
    rules::PlayState playState() const { return turn_.playState(); }
    rules::TurnPhase turnPhase() const { return turn_.phase(); }
    bool paused() const { return turn_.paused(); }
    int gameCount() const { return counters_.gameCount; }
    bool noviceGuide() const { return game_.noviceGuide; }
    void setNoviceGuide(bool on) { game_.noviceGuide = on; } // the home screen clears it per visit
    int guideStep() const { return game_.guideStep; }
    const ScoreBoard& scoreBoard() const { return scores_; }
    int score() const { return scores_.score(); }
    int combo() const { return scores_.combo(); }
    const BoardGeometry::CellGrid& cellCenters() const { return geometry_.centres(); }
    const BoardGeometry::RectGrid& cellRects() const { return geometry_.rects(); }
    const rules::BoardFrame& frame() const { return geometry_.frame(); }
    const BoardGeometry::Anchors& trayAnchors() const { return geometry_.trayAnchors(); }
    pf::Node* boardLayer() const { return state_.layer(); }
    const ScorePanels& scorePanels() const { return panels_; }
    const GameEnd& gameEnd() const { return end_; }
    const SettingsPopup& settings() const { return settings_; }

    // ---- placement (placement.cpp) ----
    MapVec2 convertToMapPosition(pf::Vec2 p) const;
    bool canDropBlock(const Block* piece, pf::Vec2 pos) const; // in the board, on empty cells
    bool dropBlock(Block* piece, pf::Vec2 pos);              // settles it, lights its lines; false: unchanged
    void tryChangeColor1(const Block* colourFrom = nullptr); // complete lines lit in its colour
    UBlock* putBoardCell(int row, int column, int code);     // a restored cell; null: off or taken
    void moveBoardCells(int dRows, int dColumns);            // wrapping around the edges, at once
    // The same on the board at once, on screen: rest `waitS`, jump to `entry`, slide in `slideS`.
    void slideBoardCells(int dRows, int dColumns, pf::Vec2 entry, float waitS, float slideS);

    // ---- clearing and scoring (scoring.cpp) ----
    void check();                              // after a drop: marks, scores and clears the complete lines
    void checkAndAddCoin(int extra);           // scores the turn: the piece, the lines complete, `extra`
    void addCoinByCount(int lines);            // `lines` cleared at once: points, panel, sound, shake, roll
    void dueCoinText(float dt);                // one tick of the score counter's roll (0.3 s)
    void showScoreLabels(int shown, int best); // the score and best labels, at once

    // ---- the tray (deal.cpp; the part in tray.hpp) ----
    void flushPreBlocks(bool random, bool assist); // a whole new tray, grayed after its pop-in
    void flushPreblock(int slot, int shapeId);     // one slot dealt `shapeId`
    void checkPreBlock();                          // grays the pieces that fit nowhere
    void refreshCanEliminateBlocks();              // the revive's deal: three that fit, saved
    void clearSlot(int slot);                      // a slot's piece and its companions go
    int drawTrayLook() const;                      // a look digit for a tray piece, from usableColors
    pf::Vec2 trayHomePosition(int slot, int columnCount, int rowCount) const;

    // ---- touch (touch.cpp; the piece under the finger in piece_drag.hpp) ----
    void initListener(); // one touch listener: picks, drags, drops or returns a tray piece

    // ---- the end of a turn, hints, the per-frame step (turn.cpp) ----
    void checkGameOver();    // grays what fits nowhere; none fits: game over (unless the gate refuses)
    virtual void gameOver(); // the continue offer (once, with an ad ready) or the real end
    int checkCanEliminateBlock(const Block* piece, pf::Vec2 pos); // lines a placement completes
    void showBlocksTip();  // the idle hint: the best line-completing move blinks as a ghost
    void showBlocksTip1(); // the same search for the tutorial's hand
    void update(float dt) override;
    int visibleGhostSlot() const; // the slot whose ghost shows, or kNoSlot

    // ---- lifecycle and the saved game (lifecycle.cpp) ----
    bool saveGameData();
    void savePendingGame(); // the program ends: a save waiting on its timer is written now
    static void savePendingGameOfRunningScene();
    bool readGameData(const std::string& path); // adds a saved game (file or resource) to board
    std::string savedGamePath() const;
    void leaveGame(); // the board and tray go; touches are ignored until restart()

    // ---- the screen's popups and buttons (popups.cpp) ----
    bool initUI();  // builds the screen in its order; false when the board's part cannot be built
    void resetUI(); // each showing: the board shown, the effects hidden, fresh popup timelines
    void onShown() override;
    void onHidden() override;
    void showStar(float dt); // the board sparkle

    // ---- the end of a game (game_end.cpp) ----
    void realOver();               // records, the banner, the result panel, the ads, a grey board
    void startScoreRoll();         // the result panel's score rolls up after 1 s, in 1 s
    void flushOverScore(float dt); // one tick of that roll; at its end the score is zeroed
    void relife(float dt);         // the revive: playing again with a tray sure to fit
    void onRewardedClosed(bool earned);

    // ---- scripted runs (play_scene.cpp; where a scripted finger goes: script_probe.hpp) ----
    void writeDump(pf::DumpWriter& out) const override;

protected:
    bool initBoardUI();                      // the board's part of the build
    void placePopups();                      // for the visible area (again after a resize)
    void refillAfterShift(bool deal = true); // the slide on an empty tray ended: a new tray, saved
    void liftPress();                        // rotate mode: the press becomes a drag

    // ---- what a mode's tutorial and boosters change ----
    void setGuideStep(int step) { game_.guideStep = step; }
    void setNewGame(bool isNew) { counters_.isNewGame = isNew; }
    void releaseHold() { state_.release(); } // the held piece stays in its slot
    void resetScores(int score, int best);   // the store is the caller's
    void reshapeSlot(int slot, int shapeId); // another shape at once, its colour kept
    pf::Node* rootLayout() const { return root_.node; }
    void setPendingReward(int reward) { end_.setPendingReward(reward); }
    void refillTray(); // a new tray after the old one ran out: counted, dealt, not saved

    void showPointingHand(pf::Vec2 from, pf::Vec2 to); // the tutorials' hand, every 1.5 s
    void removePointingHand();

    void popUpPressingBlock(); // the held piece at drag size, above the finger
    void tryChangeColor();     // over a fitting spot: the lines the drop would complete light up
    void onResized(pf::Size size) override;
    void placeBoardLayer(); // the root in its in-game pose, the board layer, the tray anchors
    void showNewBest();
    void startCounterRoll();

private:
    friend struct PlaySceneTestAccess;

    Tray::Fit grayUnplaceable();
    void buildSlot(int slot, int shapeId, bool byWeight, bool random);
    void refillAndCheck(float checkDelay); // after the release: refill when empty, then the check
    void endTurn();                        // the release: drop or return, then refill and check
    bool dropHeld(Block* piece);           // it fits, inside the tutorial's target when one
    void scheduleGameOverCheck(float delay);
    bool showBestMove();
    void startNewGame();
    void resumeGame();

    void restartFromSettings(); // the popups' new games: the settings popup's and play again
    void playAgain();

    StateWriter state_;
    rules::Turn turn_; // decides every event; keeps the pause, an owed check, the rotate press
    BoardGeometry geometry_;
    ScoreBoard scores_;
    GameCounters counters_;
    GameValues game_;
    ScorePanels panels_;
    ui::Panel root_; // the root layout, with the in-game pose of its timeline
    GameEnd end_;
    SettingsPopup settings_;
    const ModeProfile& profile_;
    Tray tray_{state_, geometry_, this}; // the slots' pieces as shown: deal, pop-in, graying
    PieceDrag drag_{state_, turn_, geometry_, tray_, *this}; // the piece under the finger
};
