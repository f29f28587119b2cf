// Touch input and the end of a turn: a touch on a tray slot lifts its piece, moving drags it with
// the drop preview and the lines it would complete, and the release drops it or sends it back;
// then the tray is refilled when empty and the game-over test follows.
//
//   idle --began on a slot--> holding (lifted at once) --moved*--> holding
//   holding --ended, fits--> dropped: score, clear, refill, game-over test
//   holding --ended, does not fit | cancelled--> returned to the slot

#include "board/play_scene.hpp"
#include "board/rules/tray_rules.hpp"
#include "effects/sound_manager.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/director.hpp"

namespace {
constexpr float HELD_CELL_SCALE = 0.88f; // the size of a freshly dropped board cell
constexpr const char* DROP_SOUND = "res/sound/blockchoose.mp3";
constexpr const char* RETURN_SOUND = "res/sound/Block_Misplacing_Sound.mp3";
constexpr const char* SAVE_KEY = "saveGameData";
constexpr const char* GAME_OVER_CHECK_KEY = "checkGameOver1036";
constexpr int NOT_PLAYING = 8; // touches are ignored in this state and in GAME_OVER
} // namespace

void PlayScene::initListener() {
    if (touchListener) return;
    pf::TouchListener listener;
    listener.swallowTouches = false;
    listener.onBegan = [this](pf::Touch& t) { return onTouchBegan(t); };
    listener.onMoved = [this](pf::Touch& t) { onTouchMoved(t); };
    listener.onEnded = [this](pf::Touch& t) { onTouchEnded(t); };
    listener.onCancelled = [this](pf::Touch& t) { onTouchCancelled(t); };
    touchListener = pf::Director::instance().touches().add(this, std::move(listener));
}

bool PlayScene::onTouchBegan(pf::Touch& touch) {
    if (playState == GAME_OVER || playState == NOT_PLAYING || paused || holdBlock) return false;
    const float half = HIT_SIZE / 2;
    // The square is centred half a tray cell above the origin, on the middle of a one-row piece.
    const float lift = rules::kTrayScale * UBlock::SIZE;
    Block* chosen = nullptr;
    for (Block* piece : trayBlocks) {
        if (!piece) continue;
        const pf::Vec2 w = piece->worldPosition();
        if (pf::Rect{w.x - half, w.y + lift - half, HIT_SIZE, HIT_SIZE}.containsPoint(touch.location)) {
            chosen = piece;
            break;
        }
    }
    if (!chosen) return false;
    for (int s = 0; s < TRAY_SLOTS; ++s) {
        if (!trayBlocks[s] || !trayGhosts[s]) continue;
        trayGhosts[s]->stopAllBlockActions(); // this also ends an idle hint
        trayGhosts[s]->setVisible(false);
    }
    hintBlocked = true;
    holdBlock = chosen;
    popUpPressingBlock();
    return true;
}

void PlayScene::popUpPressingBlock() {
    Block* piece = holdBlock;
    if (!piece) return;
    piece->stopAllActions();
    piece->stopAllBlockActions();
    piece->setUScale(HELD_CELL_SCALE);
    if (!piece->gray) piece->changeBlockColor(UBlock::LOOK_COMPLETE); // a piece that fits shows it
    piece->setDistance(static_cast<float>(cellSize + cellGap));
    piece->setLocalZOrder(HELD_Z);
    piece->runAction(pf::scaleTo(LIFT_TIME, 1.0f));
    piece->lifted = true;
    piece->setPositionY(piece->position().y + LIFT_HEIGHT);
}

void PlayScene::onTouchMoved(pf::Touch& touch) {
    Block* piece = holdBlock;
    if (!piece) return;
    piece->setPosition(piece->position() + touch.delta());
    if (playState == GAME_OVER || playState == NOT_PLAYING || paused) return;

    Block* preview = trayPreviews[piece->slot];
    const pf::Vec2 origin = piece->position();
    if (canDropBlock(piece, origin)) {
        if (preview) {
            const MapVec2 m = convertToMapPosition(origin);
            preview->setPosition(cellCenters[m.y][m.x]);
            preview->setOpacity(PREVIEW_OPACITY);
            preview->setVisible(true);
        }
        tryChangeColor();
        return;
    }
    if (preview) {
        preview->stopAllActions();
        preview->setOpacity(PREVIEW_OPACITY);
        preview->setVisible(false);
    }
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c)
            if (board[r][c]) board[r][c]->setOriginColor();
}

void PlayScene::tryChangeColor() {
    Block* piece = holdBlock;
    if (!piece) return;
    BoardGrid preview = board;
    const MapVec2 m = convertToMapPosition(piece->position());
    const rules::Anchor at = rules::anchorForOrigin(m.y, m.x);
    for (int r = 0; r < Block::GRID; ++r)
        for (int c = 0; c < Block::GRID; ++c)
            if (piece->cells[r][c] && rules::onBoard(at.row + r, at.column + c))
                preview[at.row + r][at.column + c] = piece->cells[r][c];
    highlightLines(preview, highlightType(piece) * 10 + UBlock::LOOK_COMPLETE);
}

void PlayScene::onTouchEnded(pf::Touch&) {
    hintBlocked = false;
    idleTime = 0;
    float checkDelay = 0;
    if (Block* piece = holdBlock) {
        const int cells = piece->getBlockCount();
        // dropBlock refuses a miss, and also a release a hair from a grid line where the per-cell
        // test and the anchored copy round apart; the piece then goes back.
        if (dropBlock(piece, piece->position())) {
            pendingScore = cells; // the piece is gone now
            holdBlock = nullptr;
            SoundManager::getInstance().playEffect(DROP_SOUND);
            check();
            if (!noviceGuide) scheduleOnce([this] { saveGameData(); }, SAVE_DELAY, SAVE_KEY);
            checkDelay = DROP_CHECK_EXTRA;
        } else {
            returnToSlot(piece);
        }
    }
    holdBlock = nullptr;

    if (trayEmpty() && !noviceGuide) {
        ++refillCount;
        flushPreBlocks(false, false);
        saveGameData();
    }
    scheduleOnce(
        [this] {
            if (playState != GAME_OVER && !noviceGuide) checkGameOver();
        },
        checkDelay + GAME_OVER_CHECK_DELAY, GAME_OVER_CHECK_KEY);
}

void PlayScene::onTouchCancelled(pf::Touch&) {
    hintBlocked = false;
    idleTime = 0;
    if (holdBlock) returnToSlot(holdBlock);
    holdBlock = nullptr;
}

void PlayScene::returnToSlot(Block* piece) {
    if (!piece) return;
    const int columns = piece->getColumnCount(), rows = piece->getRowCount();
    piece->setScale(rules::trayPose(columns, rows, static_cast<float>(cellSize + cellGap)).scale);
    piece->setLocalZOrder(0);
    piece->stopAllActions();
    const float pitch = static_cast<float>(cellSize + cellGap);
    pf::Action* back = piece->runAction(pf::sequence(
        pf::moveTo(RETURN_TIME, trayHomePosition(piece->slot, columns, rows)), pf::call([this, piece, pitch] {
            piece->setUScale(cellScale);
            if (!piece->gray) piece->changeBlockColor(drawTrayLook());
            piece->setDistance(pitch);
        })));
    if (back) back->setTag(RETURN_TAG);
    SoundManager::getInstance().playEffect(RETURN_SOUND);
    piece->lifted = false;
    if (holdBlock == piece) holdBlock = nullptr;
    // A preview left showing from the drag goes with the return.
    if (Block* preview = trayPreviews[piece->slot]) preview->setVisible(false);
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c)
            if (board[r][c]) board[r][c]->setOriginColor();
}

void PlayScene::checkGameOver() {
    if (playState == GAME_OVER) return;
    const TrayFit fit = grayUnplaceable();
    if (fit.pieces > 0 && fit.fitting == 0) gameOver();
}
