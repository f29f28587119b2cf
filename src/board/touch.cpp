// Touch input: a touch on a tray slot lifts its piece, moving drags it with the drop preview and
// the lines it would complete, and the release ends the turn (turn.cpp). In the rotate mode a
// touch first holds the piece unlifted: the classic screen's hooks lift it into a drag (its long
// press, its 20 px move); a release before that is a tap that turns it. Each step reports its event to the
// turn (rules/turn.hpp holds the table).

#include "board/board_looks.hpp"
#include "board/play_scene.hpp"
#include "board/rules/tray_rules.hpp"
#include "board/timer_keys.hpp"

namespace {
using rules::TurnEvent;
} // namespace

void PlayScene::initListener() {
    pf::TouchListener listener;
    listener.swallowTouches = false;
    listener.onBegan = [this](pf::Touch& t) { return onTouchBegan(t); };
    listener.onMoved = [this](pf::Touch& t) { onTouchMoved(t); };
    listener.onEnded = [this](pf::Touch& t) { onTouchEnded(t); };
    listener.onCancelled = [this](pf::Touch& t) { onTouchCancelled(t); };
    drag_.listen(this, std::move(listener));
}

bool PlayScene::onTouchBegan(pf::Touch& touch) {
    // Over, Away and a pause take no pick, and only one piece is held at a time.
    const TurnEvent event = rotateModeOn() ? TurnEvent::Press : TurnEvent::Pick;
    if (holdBlock() || !turn_.can(event)) return false;
    const int chosen = PieceDrag::pick(trayBlocks(), touch.location);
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
    tray_.endHint();
    state_.hold(chosen);
    popUpPressingBlock();
    return true;
}

void PlayScene::liftPress() {
    Block* piece = holdBlock();
    if (!piece || !turn_.on(TurnEvent::Lift)) return;
    onRotateDragStarted(piece->slot);
    tray_.endHint();
    popUpPressingBlock();
}

void PlayScene::popUpPressingBlock() {
    if (Block* piece = holdBlock()) PieceDrag::lift(*piece);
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
        const MapVec2 m = convertToMapPosition(origin);
        PieceDrag::showPreview(preview, cellCenters()[m.y][m.x]);
        tryChangeColor();
        return;
    }
    PieceDrag::showPreview(preview, std::nullopt);
    board_looks::restore(board());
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
    board_looks::highlightLines(preview, board_looks::highlightType(piece) * 10 + UBlock::LOOK_COMPLETE);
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
    tray_.blockHint(false);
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
    PieceDrag::sendHome(*piece, trayHomePosition(piece->slot, piece->getColumnCount(), piece->getRowCount()),
                        [this] { return drawTrayLook(); });
    if (holdBlock() == piece) state_.release();
    // A preview left showing from the drag goes with the return.
    if (Block* preview = trayPreviews()[piece->slot]) preview->setVisible(false);
    board_looks::restore(board());
}
