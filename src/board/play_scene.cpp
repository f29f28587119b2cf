#include "board/play_scene.hpp"

#include "board/rules/tray_rules.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/action.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/dump_writer.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"
#include "platform/scene/layout.hpp"

PlayScene::PlayScene(const ModeProfile& profile) : profile_(profile) {}

pf::Node* PlayScene::findNode(pf::Node* from, const std::string& name) {
    return pf::findNode(from, name);
}

bool PlayScene::setupLayout(const pf::LoadedLayout& layout) {
    const pf::NodePtr& layoutRoot = layout.root;
    if (!layoutRoot) return false;
    addChild(layoutRoot);
    setLayoutRoot(layoutRoot); // laid out for the visible size, and again on every resize
    root = layoutRoot.get();
    rootTimeline = layout.timeline;
    return initUI();
}

bool PlayScene::initBoardUI() {
    if (rootTimeline) rootTimeline->runOn(*root);

    boardLayer = findNode(this, "game_root");
    if (!boardLayer) {
        pf::Log::error("play screen: the layout has no game_root");
        return false;
    }
    placeBoardLayer();
    nodeS = findNode(this, "Node_s");
    // The labels first: the effect panels bring labels of the same names into the tree.
    scoreLabel = dynamic_cast<pf::Label*>(findNode(root, "BitmapFontLabel"));
    bestLabel = dynamic_cast<pf::Label*>(findNode(root, "BitmapFontLabel_1"));

    praisePanel = attachPanel(boardLayer, "res/csb/ani_pan_good.csb", 200, {});
    scorePanel = attachPanel(boardLayer, "res/csb/ani_score.csb", 200, {});
    comboPanel = attachPanel(boardLayer, "res/csb/ani_pan_comb.csb", 200, {});
    newBestPanel = attachPanel(boardLayer, profile_.newBestLayout, 200, {});
    for (Panel* p : {&praisePanel, &scorePanel, &comboPanel, &newBestPanel})
        centrePanel(*p);
    if (nodeS) {
        const pf::Size holder = nodeS->contentSize();
        newBestBadge =
            attachPanel(nodeS, profile_.newBestBadgeLayout, 201, {holder.width / 2, holder.height / 2});
        if (newBestBadge.timeline) {
            pf::Node* badge = newBestBadge.node;
            newBestBadge.timeline->setAnimationEndCallback("in", [badge] { badge->setVisible(false); });
        }
    }
    return true;
}

void PlayScene::placeBoardLayer() {
    // The root rests in its in-game pose; the tray anchors are read in it.
    if (rootTimeline) rootTimeline->gotoFrameAndPlay(ROOT_STOP_FRAME, ROOT_STOP_FRAME, false);
    // The board logic works in world space: the layer's origin goes onto the world origin.
    if (pf::Node* parent = boardLayer->parent()) boardLayer->setPosition(parent->convertToNodeSpace({0, 0}));
    for (int s = 0; s < TRAY_SLOTS; ++s)
        if (pf::Node* anchor = findNode(root, "preBlock" + std::to_string(s)))
            trayAnchors[s] = anchor->worldPosition();
}

PlayScene::Panel PlayScene::attachPanel(pf::Node* parent, const std::string& file, int z, pf::Vec2 position) {
    Panel panel;
    if (!parent) return panel;
    auto [node, timeline] = pf::Layout::loadWithTimeline(file);
    if (!node) return panel;
    node->setPosition(position);
    node->setVisible(false);
    parent->addChild(node, z);
    panel.node = node.get();
    panel.timeline = std::move(timeline);
    if (panel.timeline) {
        panel.timeline->runOn(*node);
        panel.timeline->gotoFrameAndPlay(0, 0, false);
    }
    return panel;
}

void PlayScene::centrePanel(Panel& panel) {
    if (!panel.node) return;
    const auto& director = pf::Director::instance();
    const pf::Size visible = director.visibleSize();
    const pf::Size own = panel.node->contentSize();
    const pf::Vec2 origin = director.visibleOrigin();
    panel.node->setPosition(origin.x + visible.width / 2 - own.width / 2,
                            origin.y + visible.height / 2 - own.height / 2);
}

void PlayScene::showPanel(Panel& panel) {
    if (!panel.node) return;
    panel.node->setVisible(true);
    if (panel.timeline) panel.timeline->play("in", false);
}

void PlayScene::initBoardGeometry() {
    placeBoardGeometry();
    for (auto& row : board)
        for (UBlock*& cell : row) {
            if (cell) cell->removeFromParent(); // a cell left from an earlier visit
            cell = nullptr;
        }
}

void PlayScene::placeBoardGeometry() {
    if (rootTimeline) rootTimeline->gotoFrameAndPlay(ROOT_STOP_FRAME, ROOT_STOP_FRAME, false);
    pf::Vec2 topLeft;
    if (pf::Node* corner = findNode(root, "top_left"))
        topLeft = corner->worldPosition();
    else
        pf::Log::error("play screen: the layout has no top_left");
    const float pitch = static_cast<float>(cellSize + cellGap);
    frame = rules::BoardFrame::fromTopLeft(topLeft.x, topLeft.y, pitch);
    const float half = cellSize / 2.0f;
    for (auto& row : cellCenters)
        row.fill({});
    for (auto& row : cellRects)
        row.fill({});
    for (int r = 0; r < boardSize; ++r)
        for (int c = 0; c < boardSize; ++c) {
            const pf::Vec2 centre{topLeft.x + half + pitch * c, topLeft.y - half - pitch * r};
            cellCenters[r][c] = centre;
            cellRects[r][c] = {centre.x - half, centre.y - half, float(cellSize), float(cellSize)};
        }
}

// The pins have moved the board and the tray: everything placed from them follows. A held piece
// stays under the finger.
void PlayScene::onResized(pf::Size) {
    if (!root || !boardLayer) return;
    const pf::Vec2 before{frame.left, frame.top};
    placeBoardLayer();
    placeBoardGeometry();
    const pf::Vec2 shift = pf::Vec2{frame.left, frame.top} - before;
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c)
            if (UBlock* cell = board[r][c]) {
                cell->stopAllActions(); // a settling move would end on the old spot
                cell->setScale(SETTLED_SCALE);
                cell->setPosition(cellCenters[r][c]);
            }
    for (int s = 0; s < TRAY_SLOTS; ++s) {
        for (Block* companion : {trayPreviews[s], trayGhosts[s]})
            if (companion) // one showing sits on the board; a hidden one waits by its slot
                companion->setPosition(companion->isVisible() ? companion->position() + shift
                                                              : trayAnchors[s] + COMPANION_OFFSET);
        Block* piece = trayBlocks[s];
        if (!piece) continue;
        piece->homePosition = trayHomePosition(s, piece->getColumnCount(), piece->getRowCount());
        if (piece == holdBlock) continue;
        if (pf::Action* back = piece->getActionByTag(RETURN_TAG))
            back->step(RETURN_TIME * 2); // ends the return
        piece->stopActionByTag(RETURN_TAG);
        piece->setPosition(piece->homePosition);
    }
    for (Panel* p : {&praisePanel, &scorePanel, &comboPanel, &newBestPanel})
        centrePanel(*p);
    placePopups();
}

void PlayScene::clearBoardAndTray() {
    for (auto& row : board)
        for (UBlock*& cell : row) {
            if (cell) cell->removeFromParent();
            cell = nullptr;
        }
    for (int s = 0; s < TRAY_SLOTS; ++s)
        clearSlot(s);
    holdBlock = nullptr;
}

void PlayScene::restart() {
    auto& sound = SoundManager::getInstance();
    sound.playBackgroundMusic(profile_.music.c_str());
    sound.playEffect("res/sound/restart.mp3");
    idleTime = 0;
    clearBoardAndTray();
    playState = PLAYING;
    guideStep = 0;
    paused = false;
    refillCount = 0;
    usableColors = {UBlock::LOOK_TRAY};

    auto& store = pf::KeyValueStore::instance();
    score = store.getInt(profile_.scoreKey, 0);
    bestScore = store.getInt(profile_.bestKey, 0);
    shownNewBest = store.getBool(profile_.shownNewBestKey, false);
    gameCount = store.getInt(profile_.gameCountKey, 1);
    showScoreLabels(score, bestScore);
    rollStart = score;

    noviceGuide = false;
    flushPreBlocks(false, false);
}

void PlayScene::writeDump(pf::DumpWriter& out) const {
    out.key("board").beginArray();
    for (int r = 0; r < boardSize; ++r) {
        out.beginArray();
        for (int c = 0; c < boardSize; ++c)
            board[r][c] ? out.integer(board[r][c]->data) : out.null();
        out.endArray();
    }
    out.endArray();
    out.key("tray").beginArray();
    for (const Block* piece : trayBlocks)
        piece ? out.integer(piece->shapeId) : out.null();
    out.endArray();
    out.key("trayGray").beginArray();
    for (const Block* piece : trayBlocks)
        piece ? out.boolean(piece->gray) : out.null();
    out.endArray();
    out.key("heldSlot");
    holdBlock ? out.integer(holdBlock->slot) : out.null();
    out.key("score").integer(score);
    out.key("bestScore").integer(bestScore);
    out.key("combo").integer(combo);
    out.key("playState").integer(playState);
    out.key("noviceGuide").boolean(noviceGuide);
    out.key("guideStep").integer(guideStep);
    writePopupsDump(out);
}

std::optional<pf::Vec2> PlayScene::slotWorldPosition(int slot) const {
    if (slot < 0 || slot >= TRAY_SLOTS) return std::nullopt;
    // Where the hit square of the slot's piece is centred; an empty slot answers its anchor.
    if (const Block* piece = trayBlocks[slot])
        return piece->worldPosition() + pf::Vec2{0, rules::kTrayScale * UBlock::SIZE};
    return trayAnchors[slot];
}

std::optional<pf::Vec2> PlayScene::cellWorldPosition(int row, int col) const {
    if (!rules::onBoard(row, col)) return std::nullopt;
    return cellCenters[row][col];
}

std::optional<pf::Vec2> PlayScene::draggedPieceOrigin() const {
    if (!holdBlock) return std::nullopt;
    return holdBlock->position(); // the board layer's space is world space
}
