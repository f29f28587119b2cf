#pragma once
// The play screen both modes share: the board, placement, line clearing and scoring, and the tray.
// The classic and move-mode screens derive from it and add only what they alone have; what
// differs as data (keys, files, layouts, music) is the ModeProfile, as behaviour the hooks of
// PlayHooks (play_hooks.hpp).
//
// Parts it owns, each holding its state beside its code (and tested without the screen): the
// score board (score_board.hpp), the score's panels (score_panels.hpp), the end of a game
// (game_end.hpp), the settings popup (settings_popup.hpp), the board geometry
// (board_geometry.hpp), the per-game values and the store's counters (game_values.hpp). The names
// below keep the game's operations, forwarding where the work moved.
//
// Sources of the screen's own code: play_scene.cpp (creation, layout, state dump, script probe),
// placement.cpp (fit, drop, highlight), scoring.cpp (clearing and points), tray.cpp (dealing,
// graying, the revive deal), touch.cpp (picking up, dragging, the rotate mode's press), turn.cpp
// (the end of a turn, the game-over check, the idle hint, the per-frame step), lifecycle.cpp
// (showing and hiding; restart; leaving; the saved game), popups.cpp (the build order, the pause,
// the popups' dump), game_end.cpp (the continue offer, the real end, the results, the revive),
// sparkle.cpp, pointing_hand.cpp. The banner and the ad breaks are the base screen's.
//
// State: the board, the tray and the held piece change only through the writer (state_writer.hpp),
// which keeps the plain model and the nodes in step; the turn (rules/turn.hpp) decides every event
// and keeps the pause, an owed check and the rotate press. The names below (board, trayBlocks,
// holdBlock, playState...) are read-only views of those two.
//
// Space: every position here is in world space. The board layer ("game_root") is placed so that
// its own space is world space, and all cells and pieces are its children.

#include "board/base_scene.hpp"
#include "board/board_geometry.hpp"
#include "board/game_end.hpp"
#include "board/game_values.hpp"
#include "board/mode_profile.hpp"
#include "board/panel.hpp"
#include "board/play_hooks.hpp"
#include "board/rules/bitboard.hpp"
#include "board/rules/board_frame.hpp"
#include "board/rules/play_model.hpp"
#include "board/rules/turn.hpp"
#include "board/score_board.hpp"
#include "board/score_panels.hpp"
#include "board/script_probe.hpp"
#include "board/settings_popup.hpp"
#include "board/state_writer.hpp"
#include "board/tunables.hpp"
#include "pieces/block.hpp"
#include "pieces/ublock.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/timeline.hpp"
#include "platform/scene/touch.hpp"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace pf {
class Label;
}

// A board cell coordinate: x the column, y the row.
using MapVec2 = rules::MapCell;

class PlayScene : public BaseScene, public PlayScreenProbe, public PlayHooks {
public:
    static constexpr int BOARD_STORAGE = StateWriter::STORAGE;
    static constexpr int TRAY_SLOTS = rules::kTraySlots;
    static constexpr rules::PlayState PLAYING = rules::PLAYING;
    static constexpr rules::PlayState GAME_OVER = rules::GAME_OVER;
    static constexpr rules::PlayState NOT_PLAYING = rules::NOT_PLAYING;
    static constexpr int SHAKE_TAG = 0x5348414b;
    static constexpr int RETURN_TAG = 0x52455455; // a piece's slide back to its slot

    // [row][column]; only 0..7 are used.
    using BoardGrid = StateWriter::Grid;
    using TraySlots = StateWriter::Slots;
    using CellGrid = BoardGeometry::CellGrid;
    using RectGrid = BoardGeometry::RectGrid;

    using Panel = ui::Panel;

    explicit PlayScene(const ModeProfile& profile);
    ~PlayScene() override;

    // ---- creation and layout (play_scene.cpp) ----
    // pf::findNode (find_node.hpp), under the name the screens' code knows it by.
    static pf::Node* findNode(pf::Node* root, const std::string& name);
    // Adds the root layout (given the visible size), finds the board layer, the tray anchors, the
    // labels and "Node_s", and attaches the effect panels. False when "game_root" is missing.
    bool setupLayout(const pf::LoadedLayout& layout);
    // A mode's creation, once: the base screen, its root layout and the screen built on it, the
    // touch listener and the listener for rewarded ads. False when the layout cannot be built.
    bool createScreen();
    // A mode's visit: the geometry constants, the piece generator for `level`, the board from
    // "top_left", then restart().
    void beginVisit(int level);
    // Cell centres and rectangles from "top_left" (read in the root's in-game pose); empties the
    // board.
    void initBoardGeometry();
    // The same without touching the board's cells.
    void placeBoardGeometry();
    const ModeProfile& profile() const { return profile_; }
    // Begins or resumes a game: music, an empty board and tray, the counters from the store, then
    // the saved game when one is stored, else the tutorial when it is due, else a new deal.
    virtual void restart();
    // Removes every board cell and tray piece (with its companions).
    void clearBoardAndTray();

    // ---- the game's state, read-only ----
    const rules::PlayModel& model() const { return state_.model(); }
    const BoardGrid& board() const { return state_.board(); }
    const TraySlots& trayBlocks() const { return state_.pieces(); }
    const TraySlots& trayPreviews() const { return state_.previews(); }
    const TraySlots& trayGhosts() const { return state_.ghosts(); }
    // The piece under the finger, or null.
    Block* holdBlock() const { return state_.held(); }
    rules::PlayState playState() const { return turn_.playState(); }
    rules::TurnPhase turnPhase() const { return turn_.phase(); }
    bool paused() const { return turn_.paused(); }
    bool hintBlocked() const { return hintBlocked_; }
    float idleTime() const { return game_.idleTime; }
    int refillCount() const { return game_.refillCount; }
    bool isNewGame() const { return counters_.isNewGame; }
    int gameCount() const { return counters_.gameCount; }
    int reportedGame() const { return counters_.reportedGame; }
    bool rotateDragStarted() const { return turn_.liftedFromPress(); }
    // How the last restart() began the game.
    using Start = GameStart;
    Start startedAs() const { return counters_.startedAs; }
    bool noviceGuide() const { return noviceGuide_; }
    // The home screen clears it before every visit.
    void setNoviceGuide(bool on) { noviceGuide_ = on; }
    int guideStep() const { return game_.guideStep; }
    const ScoreBoard& scoreBoard() const { return scores_; }
    int score() const { return scores_.score(); }
    int bestScore() const { return scores_.best(); }
    int pendingScore() const { return scores_.pending(); }
    int combo() const { return scores_.combo(); }
    int lastLineCount() const { return scores_.lastLines(); }
    const BoardGeometry& geometry() const { return geometry_; }
    const CellGrid& cellCenters() const { return geometry_.centres(); }
    const RectGrid& cellRects() const { return geometry_.rects(); }
    const rules::BoardFrame& frame() const { return geometry_.frame(); }
    const BoardGeometry::Anchors& trayAnchors() const { return geometry_.trayAnchors(); }
    pf::Node* boardLayer() const { return state_.layer(); }
    const ScorePanels& scorePanels() const { return panels_; }
    const Panel& praisePanel() const { return panels_.praise(); }
    const Panel& scorePanel() const { return panels_.points(); }
    const Panel& comboPanel() const { return panels_.combo(); }

    // ---- placement (placement.cpp) ----
    MapVec2 convertToMapPosition(pf::Vec2 p) const;
    // The piece with its origin at `pos` (world space) fits: every cell strictly inside the board
    // and on an empty cell.
    bool canDropBlock(const Block* piece, pf::Vec2 pos) const;
    // Copies the piece onto the board as settled cells, lights the lines it completes in its colour
    // and removes it (with its slot's companions when the slot holds it; no longer held). Refuses
    // (false, nothing changes) where canDropBlock would.
    bool dropBlock(Block* piece, pf::Vec2 pos);
    // Lights the completed rows and columns in the colour of `colourFrom` (the held piece when
    // null) and restores every other cell.
    void tryChangeColor1(const Block* colourFrom = nullptr);
    // A settled cell of code `code` on an empty board cell, as a restored game puts it; null when
    // the cell is off the board or taken.
    UBlock* putBoardCell(int row, int column, int code);
    // Every board cell moves by (dRows, dColumns), wrapping around the edges, at once.
    void moveBoardCells(int dRows, int dColumns);
    // The same as the move mode's shift shows it: on the board at once (whatever reads the model
    // meanwhile, a save included, sees every cell), on screen each cell rests `waitS`, jumps to
    // `entry` off its new centre and slides onto it in `slideS`.
    void slideBoardCells(int dRows, int dColumns, pf::Vec2 entry, float waitS, float slideS);
    // Every occupied cell of `grid` in a complete row or column takes `highlightCode`; every other
    // one goes back to its creation code.
    static void highlightLines(const BoardGrid& grid, int highlightCode);
    // The colour a highlight takes: the type of the piece's last cell, row-major (1 without one).
    static int highlightType(const Block* piece);
    // The occupied cells as a bitboard, and the searches over cell centres through it: the same
    // answers as canDropBlock at cellCenters[row][column].
    rules::Bitboard boardBits() const { return model().bits(); }
    bool fitsAtCell(const Block* piece, int row, int column) const;
    bool fitsAnywhere(const Block* piece) const;

    // ---- clearing and scoring (scoring.cpp) ----
    // After a drop: marks the complete lines, scores the turn and clears them (grays the tray when
    // nothing cleared).
    void check();
    // Scores the turn: the piece's cells (pendingScore) plus the lines complete now and `extra`
    // more; keeps the combo and the best score, and shows the new best once a game.
    void checkAndAddCoin(int extra);
    // The points for `lines` cleared at once: score and combo, their panel, the sound, the shake,
    // and the counter's roll after the panel.
    void addCoinByCount(int lines);
    // One tick of the score counter's roll from the old score to the new one (0.3 s).
    void dueCoinText(float dt);
    // Sets the score and best labels at once.
    void showScoreLabels(int shown, int best);

    // ---- tray (tray.cpp) ----
    // Deals a whole tray by weight (`random`: uniformly; `assist` unused), again until it is a deal
    // that may be shown, and grays it after its pop-in.
    void flushPreBlocks(bool random, bool assist);
    // Deals `shapeId` into one slot (a saved game's piece, a tutorial's).
    void flushPreblock(int slot, int shapeId);
    // Grays the tray pieces that fit nowhere and hides their previews.
    void checkPreBlock();
    // The revive's deal: three different pieces that each fit somewhere, saved at once.
    void refreshCanEliminateBlocks();
    // Removes a slot's piece and its two companions.
    void clearSlot(int slot);
    bool trayEmpty() const { return model().trayEmpty(); }
    // A look digit for a tray piece, drawn from usableColors.
    int drawTrayLook() const;
    // Where a slot's piece of these counts sits, and its scale.
    pf::Vec2 trayHomePosition(int slot, int columnCount, int rowCount) const;

    // ---- touch and turn (touch.cpp) ----
    // One touch listener on the screen: picks a tray piece up, drags it, drops or returns it.
    void initListener();
    bool onTouchBegan(pf::Touch& touch);
    void onTouchMoved(pf::Touch& touch);
    void onTouchEnded(pf::Touch& touch);
    void onTouchCancelled(pf::Touch& touch);

    // ---- the end of a turn, hints, the per-frame step (turn.cpp) ----
    // Grays the tray pieces that fit nowhere; when none fits, the game is over. Nothing in a
    // tutorial, when the mode refuses the check (gameOverCheckAllowed) or the turn does (over, left, or a
    // piece held: then the check is owed to the touch's end).
    void checkGameOver();
    // No tray piece fits: the continue offer (once per game, when a rewarded ad is ready) or the
    // end of the game.
    virtual void gameOver();
    // Rows plus columns complete if `piece` had its origin at `pos` (assumed a valid placement).
    int checkCanEliminateBlock(const Block* piece, pf::Vec2 pos);
    // The idle hint: the best line-completing move blinks as a ghost (not in the tutorial).
    void showBlocksTip();
    // The same search for the tutorial's pointing hand; it leaves hintBlocked alone.
    void showBlocksTip1();
    // Idle time and the hint.
    void update(float dt) override;
    // The slot whose ghost shows (a hint), or kNoSlot.
    int visibleGhostSlot() const;

    // ---- lifecycle and the saved game (lifecycle.cpp) ----
    // Writes this mode's saved-game file from the model; true.
    bool saveGameData();
    // The program is ending: a save still waiting on its timer is written now.
    void savePendingGame();
    // The same for the running scene when it is a play screen.
    static void savePendingGameOfRunningScene();
    // Adds the file's cells and tray pieces to the board and the tray (they are not emptied first);
    // false when there is no such file. A full path or a resource name (the tutorial boards).
    bool readGameData(const std::string& path);
    std::string savedGamePath() const;
    // Leaving the screen: the board and the tray go (the game lives on in its file), touches are
    // ignored until the next restart().
    void leaveGame();

    // ---- the screen's popups and buttons (popups.cpp) ----
    // Builds the screen in its order: result panel, new-record banner, continue popup; the board's
    // part (initBoardUI); the mode's own nodes; the pause button, the settings popup, the result
    // panel's buttons and the rating invitation. False when the board's part cannot be built.
    bool initUI();
    // Each time the screen is shown: the board shown, the effects hidden, fresh timelines for the
    // four popups the game reuses.
    void resetUI();
    void onShown() override;
    void onHidden() override;
    // The board sparkle: a star on about half the occupied cells, each starting within 2 s.
    void showStar(float dt);

    // ---- the end of a game (game_end.cpp) ----
    // The end of the game for real: records, the banner, the result panel, the ads, a grey board.
    void realOver();
    // The result panel's score: 0, then after 1 s it rolls up to the game's score in 1 s.
    void startScoreRoll();
    // One tick of that roll; at its end the score is zeroed for the next game.
    void flushOverScore(float dt);
    // The revive: playing again with a tray sure to fit (dt unused).
    void relife(float dt);
    // "rewardedClosed" reaches onRewardedClosed for the screen's life.
    void listenForRewards();
    void onRewardedClosed(bool earned);

    // ---- scripted runs (play_scene.cpp) ----
    void writeDump(pf::DumpWriter& out) const override;
    std::optional<pf::Vec2> slotWorldPosition(int slot) const override;
    std::optional<pf::Vec2> cellWorldPosition(int row, int col) const override;
    std::optional<pf::Vec2> draggedPieceOrigin() const override;

    // ---- game over and popups, read-only ----
    static constexpr int REWARD_REVIVE = GameEnd::REWARD_REVIVE;
    const GameEnd& gameEnd() const { return end_; }
    int reviveCount() const { return end_.reviveCount(); }
    int pendingReward() const { return end_.pendingReward(); }
    bool continueAnswered() const { return end_.offerAnswered(); }
    bool resultClosing() const { return end_.resultsLeaving(); }
    bool settingsClosing() const { return settings_.leaving(); }
    const Panel& resultPanel() const { return end_.results(); }
    const Panel& recordBanner() const { return end_.recordBanner(); }
    const Panel& continuePopup() const { return end_.offer(); }
    const Panel& settingsPopup() const { return settings_.panel(); }
    const Panel& ratingPopup() const { return end_.rating(); }

protected:
    // The board's part of the build: root timeline, tray anchors, board layer, effect panels, labels.
    bool initBoardUI();
    // Places the popups for the visible area (again after a resize).
    void placePopups();
    // Visible popups with their labels and buttons, the continue countdown, the banner.
    void writePopupsDump(pf::DumpWriter& out) const;

    // The board has slid after the tray ran out: a new tray, saved; the check scheduled at the
    // release follows. A tutorial's slide deals nothing (the tutorial deals its own) but still ends.
    void refillAfterShift(bool deal = true);

    // Rotate mode: the press becomes a drag, lifted and dragged as usual (the mode decides when).
    void liftPress();

    // ---- what a mode's tutorial and boosters change ----
    void setGuideStep(int step) { game_.guideStep = step; }
    void setNewGame(bool isNew) { counters_.isNewGame = isNew; }
    // The held piece stays in its slot and is no longer held.
    void releaseHold() { state_.release(); }
    // The score and best score, their labels and the counter roll's start (the store is the
    // caller's).
    void resetScores(int score, int best);
    // The slot's piece rebuilt in another shape at once (no pop-in), in the colour it had, at the
    // tray's z-order 0, with a new hidden preview and ghost. Nothing when the slot is empty.
    void reshapeSlot(int slot, int shapeId);
    pf::Node* rootLayout() const { return root_.node; }
    // What the next rewarded ad pays for (REWARD_REVIVE or a mode's own reward).
    void setPendingReward(int reward) { end_.setPendingReward(reward); }
    // A new tray after the old one ran out: counted, dealt (not saved).
    void refillTray();

    // The tutorials' pointing hand (tag POINTING_HAND_TAG, on the root layout): from `from` to `to`
    // (world space) in 1.5 s, over and over; one at a time.
    void showPointingHand(pf::Vec2 from, pf::Vec2 to);
    // Off the board layer and the root layout.
    void removePointingHand();
    static constexpr int POINTING_HAND_TAG = 1111;

    // Lifts the held piece to drag size, above the finger.
    void popUpPressingBlock();
    // While dragging over a fitting spot: the lines the drop would complete light up.
    void tryChangeColor();
    // Sends a held piece back to its slot.
    void returnToSlot(Block* piece);
    // Re-places the board, its cells, the tray and the panels for the new layout.
    void onResized(pf::Size size) override;
    // The root in its in-game pose, the board layer on the world origin, the tray anchors.
    void placeBoardLayer();
    void showNewBest();
    void shakeScreen();
    void startCounterRoll();

private:
    friend struct PlaySceneTestAccess;

    struct TrayFit {
        int pieces = 0;  // tray pieces with their preview
        int fitting = 0; // of those, the ones with a place on the board
    };
    TrayFit grayUnplaceable();
    void buildSlot(int slot, int shapeId, bool byWeight, bool random);
    // A slot's hidden drop preview or gray ghost of `code`, waiting by the slot.
    BlockPtr makeCompanion(int slot, int shapeId, int code);
    static constexpr float pitch() { return BoardGeometry::PITCH_PX; }
    // Where a slot's hidden preview and ghost wait.
    pf::Vec2 companionHome(int slot) const {
        return geometry_.trayAnchors()[slot] + pf::Vec2{0, tunables::COMPANION_RISE_PX};
    }
    // Every board cell back to its own look (no highlight).
    void restoreBoardLooks();
    // The end of a turn after the release: refill when empty, then the delayed game-over check.
    void refillAndCheck(float checkDelay);
    // The release of a held piece: drop or return (d = 0.2 s or 0), then refill and check.
    void endTurn();
    // True when the piece lands: it fits, and inside the tutorial's target when there is one.
    bool dropHeld(Block* piece);
    // The game-over check after `delay` under its name, replacing a pending one.
    void scheduleGameOverCheck(float delay);
    // Stops every ghost's blink and hides it (this ends a hint).
    void hideGhosts();
    // The hint's search over the model; shows the ghost when a move completes a line.
    bool showBestMove();
    // The game's counters from the store; a new game number is reported once.
    void loadCounters();
    void startNewGame();
    void resumeGame();

    // ---- the game's state ----
    StateWriter state_;
    rules::Turn turn_;

    BoardGeometry geometry_;

    // ---- tray ----

    // ---- score ----
    ScoreBoard scores_;
    bool noviceGuide_ = false;

    // ---- counters of the game, from the store ----
    GameCounters counters_;

    // ---- turn ----
    bool hintBlocked_ = false;
    GameValues game_;

    // ---- nodes of the layout ----
    ScorePanels panels_;
    Panel root_; // the root layout, with the in-game pose of its timeline
    pf::TouchListenerPtr touchListener_;

    // ---- game over and popups ----
    GameEnd end_;
    SettingsPopup settings_;

    void buildGameOverUI();
    void buildButtons();
    void bindPopupTimelines();
    void openSettings();
    void closeSettings();
    void restartFromSettings();
    void playAgain();
    void answerContinue(bool watchAd);
    void showResults(bool record, bool rateDue);
    void greyBoard();

    const ModeProfile& profile_;
};
