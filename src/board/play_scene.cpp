/*
 * Builds the play screen from its layout, places the board and the tray in world space and writes
 * the state out for a dump. createScreen goes first, since beginVisit needs the nodes it attached.
 * Placement starts from the tray anchors and the top_left corner, both read with the root timeline
 * on its in-game frame. A resize reads them again and then moves the cells, companions and pieces
 * that depend on them.
 */
#include "board/play_scene.hpp"

#include "board/rules/tray_rules.hpp"
#include "board/timer_keys.hpp"
#include "effects/sound_manager.hpp"
#include "pieces/block_factory.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/action.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/dump_writer.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"
#include "platform/scene/layout.hpp"

PlayScene::PlayScene(const ModeProfile& profile) : profile_(profile) {}

bool PlayScene::setupLayout(const pf::LoadedLayout& layout) {
    const pf::NodePtr& layoutRoot = layout.root;
    if (!layoutRoot) return false;
    addChild(layoutRoot);
    setLayoutRoot(layoutRoot); // laid out for the visible size, and again on every resize
    root_.node = layoutRoot.get();
    root_.timeline = layout.timeline;
    // Comes last because the build reads root_: initBoardUI runs its timeline and looks up nodes
    // under its node.
    return initUI();
}

bool PlayScene::createScreen() {
    // A failed build returns before the touch listener is added, so a screen without a board takes
    // no touches.
    if (!setupLayout(pf::Layout::loadWithTimeline(profile_.rootLayout))) return false;
    initListener();
    end_.listenForRewards([this](bool earned) { onRewardedClosed(earned); });
    return true;
}

void PlayScene::beginVisit(int level) {
    // The generator and the geometry come before restart(), which may deal a tray or put saved
    // cells on the cell centres.
    BlockFactory::getInstance().initWeightBlockGroup(level, BoardGeometry::SIZE);
    initBoardGeometry();
    restart();
}

bool PlayScene::initBoardUI() {
    if (root_.timeline) root_.timeline->runOn(*root_.node);

    state_.attach(pf::findNode(this, "game_root"));
    pf::Node* boardLayer = state_.layer();
    if (!boardLayer) {
        pf::Log::error("play screen: the layout has no game_root");
        return false;
    }
    placeBoardLayer();
    // The labels first: the effect panels bring labels of the same names into the tree.
    scores_.attach(dynamic_cast<pf::Label*>(pf::findNode(root_.node, "BitmapFontLabel")),
                   dynamic_cast<pf::Label*>(pf::findNode(root_.node, "BitmapFontLabel_1")));
    panels_.build(boardLayer, pf::findNode(this, "Node_s"), profile_.newBestLayout,
                  profile_.newBestBadgeLayout);
    return true;
}

void PlayScene::placeBoardLayer() {
    // The root rests in its in-game pose; the tray anchors are read in it.
    if (root_.timeline)
        root_.timeline->gotoFrameAndPlay(tunables::ROOT_STOP_FRAME, tunables::ROOT_STOP_FRAME, false);
    // The board logic works in world space: the layer's origin goes onto the world origin.
    pf::Node* boardLayer = state_.layer();
    // With an unscaled parent at world (120, 80) the layer goes to (-120, -80), so a child placed
    // at (300, 500) shows at world (300, 500).
    if (pf::Node* parent = boardLayer->parent()) boardLayer->setPosition(parent->convertToNodeSpace({0, 0}));
    // The anchors are named by slot, from preBlock0 on. A missing one is skipped and its slot
    // keeps the anchor it had.
    for (int s = 0; s < TRAY_SLOTS; ++s)
        if (pf::Node* anchor = pf::findNode(root_.node, "preBlock" + std::to_string(s)))
            geometry_.setTrayAnchor(s, anchor->worldPosition());
}

void PlayScene::initBoardGeometry() {
    placeBoardGeometry();
    // takeCell only hands the node over; it must also leave its parent, or it would go on showing
    // over an empty board.
    for (int r = 0; r < rules::kBoardSize; ++r) // a cell left from an earlier visit
        for (int c = 0; c < rules::kBoardSize; ++c)
            if (UBlockPtr cell = state_.takeCell(r, c)) cell->removeFromParent();
}

void PlayScene::placeBoardGeometry() {
    // Repeated here because a visit comes this way without placeBoardLayer, and the corner has to
    // be read in the same pose as the anchors.
    if (root_.timeline)
        root_.timeline->gotoFrameAndPlay(tunables::ROOT_STOP_FRAME, tunables::ROOT_STOP_FRAME, false);
    pf::Vec2 topLeft;
    if (pf::Node* corner = pf::findNode(root_.node, "top_left"))
        topLeft = corner->worldPosition();
    else
        pf::Log::error("play screen: the layout has no top_left");
    geometry_.place(topLeft);
}

// The pins have moved the board and the tray: everything placed from them follows. A held piece
// stays under the finger.
void PlayScene::onResized(pf::Size) {
    if (!root_.node || !boardLayer()) return;
    // Copied now, because the placing below overwrites the frame.
    const pf::Vec2 before{frame().left, frame().top};
    placeBoardLayer();
    placeBoardGeometry();
    // A corner going from (40, 900) to (60, 860) gives (20, -40), so a preview showing at (200,
    // 500) moves to (220, 460). One shift serves all of the board because the pitch is constant.
    const pf::Vec2 shift = pf::Vec2{frame().left, frame().top} - before;
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c)
            if (UBlock* cell = state_.cell(r, c)) {
                cell->stopAllActions(); // a settling move would end on the old spot
                // The settling move also scales the cell; stopped halfway, it would leave the cell
                // at a size in between.
                cell->setScale(tunables::SETTLED_SCALE);
                cell->setPosition(cellCenters()[r][c]);
            }
    for (int s = 0; s < TRAY_SLOTS; ++s) {
        for (Block* companion : {trayPreviews()[s], trayGhosts()[s]})
            if (companion) // one showing sits on the board; a hidden one waits by its slot
                companion->setPosition(companion->isVisible() ? companion->position() + shift
                                                              : tray_.companionHome(s));
        Block* piece = trayBlocks()[s];
        if (!piece) continue;
        // Set for the held piece too, before it is skipped below, so that a tap letting go of it
        // puts it at the slot's new place.
        piece->homePosition = trayHomePosition(s, piece->getColumnCount(), piece->getRowCount());
        if (piece == holdBlock()) continue;
        // Stepping by twice the slide's length runs the sequence past its end, so its last call
        // still gives the cells their tray size and look. Stopping it alone would leave them as
        // they were in the drag.
        if (pf::Action* back = piece->getActionByTag(PieceDrag::RETURN_TAG))
            back->step(tunables::RETURN_S * 2); // ends the return
        // Taken off the piece as well, so that it cannot set the old home again after the new
        // position is in place.
        piece->stopActionByTag(PieceDrag::RETURN_TAG);
        piece->setPosition(piece->homePosition);
    }
    panels_.place();
    placePopups();
}

void PlayScene::resetScores(int score, int best) {
    scores_.reset(score, best);
}

void PlayScene::writeDump(pf::DumpWriter& out) const {
    // Rows of cell codes, with null for an empty cell, so no code has to be read as meaning empty.
    out.key("board").beginArray();
    for (int r = 0; r < BoardGeometry::SIZE; ++r) {
        out.beginArray();
        for (int c = 0; c < BoardGeometry::SIZE; ++c)
            model().occupied(r, c) ? out.integer(model().cells[r][c]) : out.null();
        out.endArray();
    }
    out.endArray();
    out.key("tray").beginArray();
    // Empty slots are written as null and not left out, so an entry's index is its slot number.
    // trayGray below keeps the same order.
    for (const rules::SlotModel& slot : model().slots)
        slot.filled() ? out.integer(slot.shapeId) : out.null();
    out.endArray();
    out.key("trayGray").beginArray();
    for (const Block* piece : trayBlocks()) // graying is the pieces' look, worked out from the model
        piece ? out.boolean(piece->gray) : out.null();
    out.endArray();
    out.key("heldSlot");
    model().heldSlot != rules::kNoSlot ? out.integer(model().heldSlot) : out.null();
    out.key("score").integer(scores_.score());
    out.key("bestScore").integer(scores_.best());
    out.key("combo").integer(scores_.combo());
    out.key("playState").integer(playState());
    out.key("phase").string(rules::phaseName(turnPhase()));
    out.key("noviceGuide").boolean(game_.noviceGuide);
    out.key("guideStep").integer(game_.guideStep);
    out.key("idleTime").number(game_.idleTime);
    out.key("hintBlocked").boolean(tray_.hintBlocked());
    out.key("refillCount").integer(game_.refillCount);
    out.key("rotateDragStarted").boolean(turn_.liftedFromPress());
    out.key("start").string(counters_.startedAs == GameStart::Resumed    ? "resumed"
                            : counters_.startedAs == GameStart::Tutorial ? "tutorial"
                                                                         : "new");
    out.key("ghost");
    if (const int s = visibleGhostSlot(); s != rules::kNoSlot) {
        // The ghost's own position can be mapped directly, because placeBoardLayer makes the
        // layer's space the world's.
        const MapVec2 m = convertToMapPosition(trayGhosts()[s]->position());
        out.beginObject();
        out.key("slot").integer(s);
        out.key("row").integer(m.y);
        out.key("column").integer(m.x);
        out.endObject();
    } else {
        out.null();
    }
    out.key("timers").beginArray();
    for (const std::string& key : scheduledKeys()) // every one pending, named in timer_keys.hpp
        out.string(key);
    out.endArray();
    out.key("popups").beginArray();
    // Hidden panels add nothing, so the array holds just what is on screen, in this fixed order,
    // and is empty when no popup shows.
    ui::writeDump(out, "continue", end_.offer());
    ui::writeDump(out, "result", end_.results());
    ui::writeDump(out, "newRecord", end_.recordBanner());
    ui::writeDump(out, "settings", settings_.panel());
    ui::writeDump(out, "rating", end_.rating());
    out.endArray();
    out.key("continueCountdown");
    // The key is already written, so this call has to add exactly one value, with or without a
    // countdown running.
    end_.writeCountdown(out);
    out.key("paused").boolean(turn_.paused());
    out.key("reviveCount").integer(end_.reviveCount());
    out.key("pendingReward").integer(end_.pendingReward());
    out.key("bannerRequests").integer(bannerRequests());
}
