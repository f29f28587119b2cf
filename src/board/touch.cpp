// Touch input: a touch on a tray slot lifts its piece, moving drags it with the drop preview and
// the lines it would complete, and the release ends the turn (turn.cpp). In the rotate mode a
// touch first holds the piece unlifted: the classic screen's hooks lift it into a drag (its long
// press, its 20 px move); a release before that is a tap that turns it. Each step reports its event to the
// turn (rules/turn.hpp holds the table).

#include "board/play_scene.hpp"
#include "board/rules/tray_rules.hpp"
#include "board/timer_keys.hpp"
#include "effects/sound_manager.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/director.hpp"

namespace {
constexpr const char* RETURN_SOUND = "res/sound/Block_Misplacing_Sound.mp3";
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
    // Over, Away and a pause take no pick, and only one piece is held at a time.
    const TurnEvent event = rotateModeOn() ? TurnEvent::Press : TurnEvent::Pick;
    if (holdBlock() || !turn_.can(event)) return false;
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
    if (chosen == rules::kNoSlot) return false;
    if (rotateModeOn()) {
        // Held unlifted: a tap turns it; the mode lifts it into a drag (liftPress).
        turn_.on(TurnEvent::Press);
        state_.hold(chosen);
        onPressed();
        return true;
    }
    if (!mayPick(chosen)) return false;
    turn_.on(TurnEvent::Pick);
    hideGhosts(); // this also ends an idle hint
    hintBlocked_ = true;
    state_.hold(chosen);
    popUpPressingBlock();
    return true;
}

void PlayScene::hideGhosts() {
    for (int s = 0; s < TRAY_SLOTS; ++s) {
        Block* ghost = trayGhosts()[s];
        if (!trayBlocks()[s] || !ghost) continue;
        ghost->stopAllActions();
        ghost->stopAllBlockActions(); // the blink runs on the cells' pictures
        ghost->setVisible(false);
    }
}

void PlayScene::liftPress() {
    Block* piece = holdBlock();
    if (!piece || !turn_.on(TurnEvent::Lift)) return;
    onRotateDragStarted(piece->slot);
    hideGhosts();
    hintBlocked_ = true;
    popUpPressingBlock();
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
    // Refused while paused, and in a game that ended under the finger.
    if (!piece || !turn_.can(TurnEvent::Move)) return;
    const pf::Vec2 d = touch.delta();
    if (turn_.phase() == rules::TurnPhase::Pressed) {
        turn_.on(TurnEvent::Move);
        onPressMoved(d);
    }
    piece->setPosition(piece->position() + d);
    if (turn_.phase() == rules::TurnPhase::Pressed) return; // not lifted: no preview yet
    turn_.on(TurnEvent::Move);

    Block* preview = trayPreviews()[piece->slot];
    const pf::Vec2 origin = piece->position();
    const std::optional<pf::Rect> target = guideTarget();
    if ((!target || target->containsPoint(origin)) && canDropBlock(piece, origin)) {
        if (preview) {
            const MapVec2 m = convertToMapPosition(origin);
            preview->setPosition(cellCenters()[m.y][m.x]);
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
    onTouchOver();
    if (Block* piece = holdBlock(); piece && turn_.on(TurnEvent::Tap)) {
        // A tap: the mode turns the piece (replacing it in its slot) and lets go of it.
        const int slot = piece->slot;
        onRotateTap();
        if (holdBlock()) state_.release();
        if (Block* still = trayBlocks()[slot]; still == piece) piece->setPosition(piece->homePosition);
        checkPreBlock();
        return;
    }
    if (turn_.liftedFromPress()) onRotateDragEnded(); // the drop or the return below ends it
    endTurn();
}

void PlayScene::onTouchCancelled(pf::Touch&) {
    onTouchOver();
    hintBlocked_ = false;
    game_.idleTime = 0;
    if (Block* piece = holdBlock()) {
        turn_.on(TurnEvent::Return);
        returnToSlot(piece);
    }
    turn_.on(TurnEvent::Rest);
    // A check that fell due under the finger is still owed; nothing else follows a cancel.
    if (turn_.takeOwedCheck()) scheduleGameOverCheck(tunables::GAME_OVER_CHECK_S);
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
