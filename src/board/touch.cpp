// Touch input and the end of a turn: a touch on a tray slot lifts its piece, moving drags it with
// the drop preview and the lines it would complete, and the release drops it or sends it back;
// then the tray is refilled when empty and the game-over test follows. Each step reports its event
// to the turn (rules/turn.hpp holds the table).

#include "board/play_scene.hpp"
#include "board/rules/tray_rules.hpp"
#include "effects/sound_manager.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/director.hpp"

namespace {
constexpr const char* DROP_SOUND = "res/sound/blockchoose.mp3";
constexpr const char* RETURN_SOUND = "res/sound/Block_Misplacing_Sound.mp3";
constexpr const char* SAVE_KEY = "saveGameData";
constexpr const char* GAME_OVER_CHECK_KEY = "checkGameOver1036";
using rules::TurnEvent;
} // namespace

void PlayScene::initListener() {
    if (touchListener_) return;
    pf::TouchListener listener;
    listener.swallowTouches = false;
    listener.onBegan = [this](pf::Touch& t) { return onTouchBegan(t); };
    listener.onMoved = [this](pf::Touch& t) { onTouchMoved(t); };
    listener.onEnded = [this](pf::Touch& t) { onTouchEnded(t); };
    listener.onCancelled = [this](pf::Touch& t) { onTouchCancelled(t); };
    touchListener_ = pf::Director::instance().touches().add(this, std::move(listener));
}

bool PlayScene::onTouchBegan(pf::Touch& touch) {
    // Over and Away take no pick, and only one piece is held at a time.
    if (paused_ || holdBlock() || !turn_.can(TurnEvent::Pick)) return false;
    const float half = tunables::HIT_PX / 2;
    // The square is centred half a tray cell above the origin, on the middle of a one-row piece.
    const float lift = rules::kTrayScale * UBlock::SIZE;
    int chosen = rules::kNoSlot;
    for (int s = 0; s < TRAY_SLOTS && chosen == rules::kNoSlot; ++s) {
        const Block* piece = trayBlocks()[s];
        if (!piece) continue;
        const pf::Vec2 w = piece->worldPosition();
        if (pf::Rect{w.x - half, w.y + lift - half, tunables::HIT_PX, tunables::HIT_PX}.containsPoint(
                touch.location))
            chosen = s;
    }
    if (chosen == rules::kNoSlot || !mayPick(chosen)) return false;
    for (int s = 0; s < TRAY_SLOTS; ++s) {
        Block* ghost = trayGhosts()[s];
        if (!trayBlocks()[s] || !ghost) continue;
        ghost->stopAllBlockActions(); // this also ends an idle hint
        ghost->setVisible(false);
    }
    hintBlocked_ = true;
    state_.hold(chosen);
    turn_.on(TurnEvent::Pick);
    popUpPressingBlock();
    return true;
}

void PlayScene::popUpPressingBlock() {
    Block* piece = holdBlock();
    if (!piece) return;
    piece->stopAllActions();
    piece->stopAllBlockActions();
    piece->setUScale(tunables::PREVIEW_SCALE); // the size of a freshly dropped board cell
    if (!piece->gray) piece->changeBlockColor(UBlock::LOOK_COMPLETE); // a piece that fits shows it
    piece->setDistance(pitch());
    piece->setLocalZOrder(tunables::HELD_Z);
    piece->runAction(pf::scaleTo(tunables::LIFT_S, tunables::HELD_SCALE));
    piece->lifted = true;
    piece->setPositionY(piece->position().y + tunables::LIFT_PX);
}

void PlayScene::onTouchMoved(pf::Touch& touch) {
    Block* piece = holdBlock();
    if (!piece) return;
    piece->setPosition(piece->position() + touch.delta());
    if (paused_ || !turn_.on(TurnEvent::Move)) return; // a game that ended under the finger

    Block* preview = trayPreviews()[piece->slot];
    const pf::Vec2 origin = piece->position();
    if (canDropBlock(piece, origin)) {
        if (preview) {
            const MapVec2 m = convertToMapPosition(origin);
            preview->setPosition(cellCenters_[m.y][m.x]);
            preview->setOpacity(tunables::COMPANION_OPACITY);
            preview->setVisible(true);
        }
        tryChangeColor();
        return;
    }
    if (preview) {
        preview->stopAllActions();
        preview->setOpacity(tunables::COMPANION_OPACITY);
        preview->setVisible(false);
    }
    restoreBoardLooks();
}

void PlayScene::tryChangeColor() {
    Block* piece = holdBlock();
    if (!piece) return;
    BoardGrid preview = board();
    const MapVec2 m = convertToMapPosition(piece->position());
    const rules::Anchor at = rules::anchorForOrigin(m.y, m.x);
    for (int r = 0; r < Block::GRID; ++r)
        for (int c = 0; c < Block::GRID; ++c)
            if (piece->cells[r][c] && rules::onBoard(at.row + r, at.column + c))
                preview[at.row + r][at.column + c] = piece->cells[r][c];
    highlightLines(preview, highlightType(piece) * 10 + UBlock::LOOK_COMPLETE);
}

void PlayScene::onTouchEnded(pf::Touch&) {
    hintBlocked_ = false;
    idleTime_ = 0;
    float checkDelay = 0;
    if (Block* piece = holdBlock()) {
        const int cells = piece->getBlockCount();
        // dropBlock refuses a miss, and also a release a hair from a grid line where the per-cell
        // test and the anchored copy round apart; the piece then goes back.
        if (turn_.can(TurnEvent::Drop) && dropBlock(piece, piece->position())) {
            turn_.on(TurnEvent::Drop);
            pendingScore_ = cells; // the piece is gone now
            SoundManager::getInstance().playEffect(DROP_SOUND);
            turn_.on(TurnEvent::Clear);
            check();
            if (!noviceGuide_) scheduleOnce([this] { saveGameData(); }, tunables::SAVE_DELAY_S, SAVE_KEY);
            if (shiftAfterDrop()) turn_.on(TurnEvent::Shift);
            checkDelay = tunables::DROP_CHECK_EXTRA_S;
        } else {
            turn_.on(TurnEvent::Return);
            returnToSlot(piece);
        }
    } else {
        turn_.on(TurnEvent::Return); // a drag whose piece was taken away (a restart) ends here
    }
    refillAndCheck(checkDelay);
}

void PlayScene::refillAndCheck(float checkDelay) {
    // While the board slides the refill waits for the end of the slide (refillAfterShift).
    const bool sliding = turn_.phase() == rules::TurnPhase::Shifting;
    if (!sliding && !turn_.on(TurnEvent::Refill)) return; // the game ended while the piece was held
    if (!sliding && trayEmpty() && !noviceGuide_) {
        ++refillCount_;
        flushPreBlocks(false, false);
        saveGameData();
    }
    turn_.on(TurnEvent::Check);
    scheduleOnce(
        [this] {
            if (playState() != GAME_OVER && gameOverCheckAllowed()) checkGameOver();
        },
        checkDelay + tunables::GAME_OVER_CHECK_S, GAME_OVER_CHECK_KEY);
}

void PlayScene::refillAfterShift() {
    if (!turn_.on(TurnEvent::Refill)) return;
    flushPreBlocks(false, false);
    saveGameData();
    turn_.on(TurnEvent::Check);
}

void PlayScene::onTouchCancelled(pf::Touch&) {
    hintBlocked_ = false;
    idleTime_ = 0;
    if (Block* piece = holdBlock()) {
        turn_.on(TurnEvent::Return);
        returnToSlot(piece);
    }
    turn_.on(TurnEvent::Rest);
}

void PlayScene::returnToSlot(Block* piece) {
    if (!piece) return;
    const int columns = piece->getColumnCount(), rows = piece->getRowCount();
    const float pitch = this->pitch();
    piece->setScale(rules::trayPose(columns, rows, pitch).scale);
    piece->setLocalZOrder(0);
    piece->stopAllActions();
    pf::Action* back = piece->runAction(
        pf::sequence(pf::moveTo(tunables::RETURN_S, trayHomePosition(piece->slot, columns, rows)),
                     pf::call([this, piece, pitch] {
                         piece->setUScale(tunables::TRAY_CELL_SCALE);
                         if (!piece->gray) piece->changeBlockColor(drawTrayLook());
                         piece->setDistance(pitch);
                     })));
    if (back) back->setTag(RETURN_TAG);
    SoundManager::getInstance().playEffect(RETURN_SOUND);
    piece->lifted = false;
    if (holdBlock() == piece) state_.release();
    // A preview left showing from the drag goes with the return.
    if (Block* preview = trayPreviews()[piece->slot]) preview->setVisible(false);
    restoreBoardLooks();
}

void PlayScene::restoreBoardLooks() {
    for (const auto& row : board())
        for (UBlock* cell : row)
            if (cell) cell->setOriginColor();
}

void PlayScene::checkGameOver() {
    if (playState() == GAME_OVER) return;
    const TrayFit fit = grayUnplaceable();
    if (fit.pieces > 0 && fit.fitting == 0)
        gameOver();
    else
        turn_.on(TurnEvent::Fits);
}
