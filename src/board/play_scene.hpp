#pragma once
// The play screen both modes share: the board, placement, line clearing and scoring, and the tray.
// The classic and move-mode screens derive from it and add only what they alone have; what
// differs as data (keys, files, layouts, music) is the ModeProfile.
//
// Sources, by concern: play_scene.cpp (creation, layout, geometry, state dump, script probe),
// placement.cpp (fit, drop, highlight), scoring.cpp (clearing, points, panels, counter roll),
// tray.cpp (dealing, graying, the revive deal), touch.cpp (picking up, dragging, the end of a turn,
// the game-over test), popups.cpp (the screen's build order, the settings popup, the buttons),
// results.cpp (the continue offer, the end of a game, the result panel, the revive), sparkle.cpp
// (the idle board sparkle). The banner and the ad breaks are the base screen's (base_scene.hpp).
//
// Space: every position here is in world space. The board layer ("game_root") is placed so that
// its own space is world space, and all cells and pieces are its children.

#include "board/base_scene.hpp"
#include "board/mode_profile.hpp"
#include "board/rules/bitboard.hpp"
#include "board/rules/board_frame.hpp"
#include "board/script_probe.hpp"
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

class PlayScene : public BaseScene, public PlayScreenProbe {
public:
    static constexpr int BOARD_STORAGE = 10;
    static constexpr int TRAY_SLOTS = 3;
    static constexpr int PLAYING = 6;
    static constexpr int GAME_OVER = 7;
    static constexpr float SETTLED_SCALE = 0.992f; // a 108-point cell on the 107-point pitch
    static constexpr float SETTLE_TIME = 0.02f;
    static constexpr float CLEAR_SPREAD = 0.2f; // cleared cells burst within this many seconds
    static constexpr float ROLL_TIME = 0.3f;    // the score counter's roll
    static constexpr float ROLL_TICK = 0.05f;
    static constexpr float ROLL_DELAY = 0.9f; // after a clear, the counter waits for the panel
    static constexpr float SHAKE_TIME = 0.3f;
    static constexpr float SHAKE_STRENGTH = 12;
    static constexpr float CHECK_AFTER_DEAL = 0.26f; // after the pop-in of a deal
    static constexpr int SHAKE_TAG = 0x5348414b;
    static constexpr int ROOT_STOP_FRAME = 55; // the in-game pose of the root layout
    static constexpr int TRAY_Z = 20;
    static constexpr int HELD_Z = 100;
    static constexpr float HIT_SIZE = 300;    // square around a tray piece that picks it up
    static constexpr float LIFT_HEIGHT = 300; // a held piece is drawn above the finger
    static constexpr float LIFT_TIME = 0.1f;
    static constexpr float RETURN_TIME = 0.02f;
    static constexpr int RETURN_TAG = 0x52455455;       // a piece's slide back to its slot
    static constexpr pf::Vec2 COMPANION_OFFSET{0, 100}; // a hidden preview or ghost, from its anchor
    static constexpr std::uint8_t PREVIEW_OPACITY = 120;
    static constexpr float SAVE_DELAY = 0.15f;
    static constexpr float GAME_OVER_CHECK_DELAY = 0.56f; // after a release; a drop adds the next
    static constexpr float DROP_CHECK_EXTRA = 0.2f;

    // [row][column]; only 0..7 are used.
    using BoardGrid = std::array<std::array<UBlock*, BOARD_STORAGE>, BOARD_STORAGE>;

    explicit PlayScene(const ModeProfile& profile);
    ~PlayScene() override;

    // ---- creation and layout (play_scene.cpp) ----
    // Depth-first search: at each node a direct child first, then each child's direct children,
    // then that child's subtree.
    static pf::Node* findNode(pf::Node* root, const std::string& name);
    // Adds the root layout (given the visible size), finds the board layer, the tray anchors, the
    // labels and "Node_s", and attaches the effect panels. False when "game_root" is missing.
    bool setupLayout(const pf::LoadedLayout& layout);
    // Cell centres and rectangles from "top_left" (read in the root's in-game pose); empties the
    // board.
    void initBoardGeometry();
    // The same without touching the board's cells.
    void placeBoardGeometry();
    const ModeProfile& profile() const { return profile_; }
    // Begins a game: music, an empty board and tray, the scores from the store, a new deal.
    virtual void restart();
    // Removes every board cell and tray piece (with its companions).
    void clearBoardAndTray();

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
    // Every occupied cell of `grid` in a complete row or column takes `highlightCode`; every other
    // one goes back to its creation code.
    static void highlightLines(const BoardGrid& grid, int highlightCode);
    // The colour a highlight takes: the type of the piece's last cell, row-major (1 without one).
    static int highlightType(const Block* piece);
    // The occupied cells as a bitboard, and the searches over cell centres through it: the same
    // answers as canDropBlock at cellCenters[row][column].
    rules::Bitboard boardBits() const;
    bool fitsAtCell(const Block* piece, int row, int column) const;
    bool fitsAnywhere(const Block* piece) const;

    // ---- clearing and scoring (scoring.cpp) ----
    void check();
    void checkAndAddCoin(int extra);
    void addCoinByCount(int lines);
    void dueCoinText(float dt);
    void showScoreLabels(int shown, int best);

    // ---- tray (tray.cpp) ----
    void flushPreBlocks(bool random, bool assist);
    void flushPreblock(int slot, int shapeId);
    // Grays the tray pieces that fit nowhere and hides their previews.
    void checkPreBlock();
    void refreshCanEliminateBlocks();
    // Removes a slot's piece and its two companions.
    void clearSlot(int slot);
    bool trayEmpty() const;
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
    // Lifts holdBlock to drag size, above the finger.
    void popUpPressingBlock();
    // While dragging over a fitting spot: the lines the drop would complete light up.
    void tryChangeColor();
    // Sends a held piece back to its slot.
    void returnToSlot(Block* piece);
    // Grays the tray pieces that fit nowhere; when none fits, the game is over.
    void checkGameOver();
    // No tray piece fits: the continue offer (once per game, when a rewarded ad is ready) or the
    // end of the game.
    virtual void gameOver();

    // Written by the saved-game code; the revive deal saves through it.
    virtual void saveGameData() {}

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

    // ---- game over and results (results.cpp) ----
    // The end of the game for real: records, the banner, the result panel, the ads, a grey board.
    void realOver();
    void startScoreRoll();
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

    // ---- board ----
    int boardSize = rules::kBoardSize;
    int cellSize = 107;
    int cellGap = 0;
    BoardGrid board{};
    std::array<std::array<pf::Vec2, BOARD_STORAGE>, BOARD_STORAGE> cellCenters{};
    std::array<std::array<pf::Rect, BOARD_STORAGE>, BOARD_STORAGE> cellRects{};
    rules::BoardFrame frame;
    pf::Node* boardLayer = nullptr;
    Block* holdBlock = nullptr;

    // ---- tray ----
    std::array<Block*, TRAY_SLOTS> trayBlocks{};
    std::array<Block*, TRAY_SLOTS> trayPreviews{};
    std::array<Block*, TRAY_SLOTS> trayGhosts{};
    std::array<pf::Vec2, TRAY_SLOTS> trayAnchors{};
    std::vector<int> usableColors{UBlock::LOOK_TRAY};
    float previewScale = 0.88f;
    float cellScale = 1.0f;

    // ---- score ----
    int score = 0;
    int bestScore = 0;
    int pendingScore = 0;
    int combo = 0;
    int lastLineCount = 0;
    int rollStart = 0;
    float rollElapsed = 0;
    bool shownNewBest = false;
    bool noviceGuide = false;
    int gameCount = 0;

    // ---- turn ----
    int playState = PLAYING;
    bool hintBlocked = false;
    bool paused = false;
    float idleTime = 0;
    int refillCount = 0;
    int guideStep = 0;

    // ---- effect panels ----
    struct Panel {
        pf::Node* node = nullptr;
        pf::TimelinePtr timeline;
    };
    Panel praisePanel, scorePanel, comboPanel, newBestPanel, newBestBadge;

    // ---- game over and popups ----
    static constexpr int REWARD_REVIVE = 1; // pendingReward: what the next rewarded ad pays for
    int reviveCount = 0;
    int pendingReward = 0;
    bool continueAnswered = false; // the continue popup was answered or ran out
    bool resultClosing = false;    // play again was pressed; the panel is leaving
    bool settingsClosing = false;  // the settings popup is leaving
    bool lastGameRecord = false;   // the game that ended set a record (the cup shows)
    float resultRollElapsed = 0;
    Panel resultPanel, recordBanner, continuePopup, settingsPopup, ratingPopup;

protected:
    // ---- what a mode adds to the shared screen ----
    // Its own nodes, built between the board's part and the pause button (the classic screen's
    // rotate markers and buttons, its tutorial popup).
    virtual void buildModeUI() {}
    // Whether the pause button may open the settings now, beyond the shared conditions (the move
    // mode refuses while the board slides).
    virtual bool mayPause() const { return true; }
    // The end of a game reported to the host (the classic screen's failLevel).
    virtual void reportLevelFailed() {}
    // The play-again buttons give back the mode's boosters (the classic rotate stock).
    virtual void resetBoosters() {}
    // A rewarded ad closed that paid for something other than the revive (the classic rotation
    // refill); `reward` is the pendingReward it was shown for.
    virtual void grantReward(int /*reward*/, bool /*earned*/) {}

    // The board's part of the build: root timeline, tray anchors, board layer, effect panels, labels.
    bool initBoardUI();
    // Places the popups for the visible area (again after a resize).
    void placePopups();
    // Visible popups with their labels and buttons, the continue countdown, the banner.
    void writePopupsDump(pf::DumpWriter& out) const;
    // Re-places the board, its cells, the tray and the panels for the new layout.
    void onResized(pf::Size size) override;
    // The root in its in-game pose, the board layer on the world origin, the tray anchors.
    void placeBoardLayer();
    // Loads an effect layout, attaches it hidden and starts its timeline on frame 0.
    Panel attachPanel(pf::Node* parent, const std::string& file, int z, pf::Vec2 position);
    void centrePanel(Panel& panel);
    void showPanel(Panel& panel);
    void showNewBest();
    void shakeScreen();
    void startCounterRoll();

    pf::Node* root = nullptr; // the root layout
    pf::TimelinePtr rootTimeline;
    pf::TouchListenerPtr touchListener;
    pf::Node* nodeS = nullptr; // holder of the small new-best badge
    pf::Label* scoreLabel = nullptr;
    pf::Label* bestLabel = nullptr;

private:
    struct TrayFit {
        int pieces = 0;  // tray pieces with their preview
        int fitting = 0; // of those, the ones with a place on the board
    };
    TrayFit grayUnplaceable();
    void buildSlot(int slot, int shapeId, bool byWeight, bool random);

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
    std::uint64_t rewardListener_ = 0;
};
