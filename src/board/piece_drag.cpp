/*
 * Carries one tray piece from touch to release: a touch picks and lifts it, moves drag it with its
 * preview, and the end hands over to the screen's callbacks, while a cancel sends it home from
 * here. Which piece is held lives in the state writer, so the handlers look it up afresh instead
 * of passing it along. In the rotate mode a press only holds the piece, and liftPress later joins
 * the lifting path of a plain pick. listen has to run first, since it stores the callbacks that
 * the later steps use.
 */
#include "board/piece_drag.hpp"

#include "board/board_looks.hpp"
#include "board/piece_fit.hpp"
#include "board/rules/tray_rules.hpp"
#include "board/tunables.hpp"
#include "effects/sound_manager.hpp"
#include "pieces/ublock.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/director.hpp"

namespace {
constexpr const char* RETURN_SOUND = "res/sound/Block_Misplacing_Sound.mp3";
constexpr float PITCH = BoardGeometry::PITCH_PX;
using rules::TurnEvent;
} // namespace

// Once a listener is held, a later call changes nothing, not even the callbacks. The handlers
// capture `this`, so this object must stay where it is for as long as the listener lives.
void PieceDrag::listen(pf::Node* owner, Calls calls) {
    if (listener_) return;
    calls_ = std::move(calls);
    pf::TouchListener listener;
    listener.swallowTouches = false;
    listener.onBegan = [this](pf::Touch& t) { return began(t); };
    listener.onMoved = [this](pf::Touch& t) { moved(t); };
    listener.onEnded = [this](pf::Touch&) { ended(); };
    listener.onCancelled = [this](pf::Touch&) { cancelled(); };
    listener_ = pf::Director::instance().touches().add(owner, std::move(listener));
}

bool PieceDrag::began(const pf::Touch& touch) {
    // Over, Away and a pause take no pick, and only one piece is held at a time.
    const bool rotating = hooks_.rotateModeOn();
    // can() only asks. The turn is moved by on() further down, once a piece is found, so a touch
    // that misses leaves the phase as it was.
    if (state_.held() || !turn_.can(rotating ? TurnEvent::Press : TurnEvent::Pick)) return false;
    const int chosen = pick(state_.pieces(), touch.location);
    if (chosen == rules::kNoSlot) return false;
    if (rotating) {
        // Held unlifted: a tap turns it; the mode lifts it into a drag (liftPress).
        turn_.on(TurnEvent::Press);
        state_.hold(chosen);
        hooks_.onPressed();
        return true;
    }
    // The gate comes before the turn takes Pick: a refusal after it would leave the turn in a drag
    // with no piece held.
    if (!hooks_.mayPick(chosen)) return false;
    turn_.on(TurnEvent::Pick);
    tray_.endHint();
    // Held before the lift, because liftHeld finds the piece through the state.
    state_.hold(chosen);
    liftHeld();
    return true;
}

void PieceDrag::liftPress() {
    Block* piece = state_.held();
    // on() asks and takes the step at once: when it refuses, the piece stays pressed and no hook
    // is told of a drag.
    if (!piece || !turn_.on(TurnEvent::Lift)) return;
    hooks_.onRotateDragStarted(piece->slot);
    tray_.endHint();
    liftHeld();
}

void PieceDrag::liftHeld() {
    if (Block* piece = state_.held()) lift(*piece);
}

void PieceDrag::moved(const pf::Touch& touch) {
    Block* piece = state_.held();
    // Refused while paused, and in a game that ended under the finger.
    if (!piece || !turn_.can(TurnEvent::Move)) return;
    // The piece follows the finger's movement, not its position, so the offset from the pick and
    // the lift stays the same through the drag.
    const pf::Vec2 d = touch.delta();
    if (turn_.phase() == rules::TurnPhase::Pressed) {
        turn_.on(TurnEvent::Move);
        hooks_.onPressMoved(d);
    }
    piece->setPosition(piece->position() + d);
    // Read a second time because onPressMoved may have called liftPress. In that case this same
    // move already goes on to the preview.
    if (turn_.phase() == rules::TurnPhase::Pressed) return; // not lifted: no preview yet
    turn_.on(TurnEvent::Move);

    Block* preview = state_.previews()[piece->slot];
    const pf::Vec2 origin = piece->position();
    const std::optional<pf::Rect> target = hooks_.guideTarget();
    // Both tests use the piece's origin, not the finger. An origin outside the target counts as no
    // fit, even over empty cells.
    if ((!target || target->containsPoint(origin)) &&
        piece_fit::atPoint(state_.model().bits(), piece, geometry_.frame(), origin)) {
        const rules::MapCell m = geometry_.cellAt(origin);
        showPreview(preview, geometry_.centres()[m.y][m.x]);
        lightLines();
        return;
    }
    // Lines lit by an earlier move would otherwise stay lit after the piece has left the fitting
    // spot.
    showPreview(preview, std::nullopt);
    board_looks::restore(state_.board());
}

void PieceDrag::lightLines() {
    Block* piece = state_.held();
    if (!piece) return;
    // A local copy takes the held piece's cells where they would land, so full lines can be found
    // without changing the real board.
    StateWriter::Grid preview = state_.board();
    const rules::MapCell m = geometry_.cellAt(piece->position());
    const rules::Anchor at = rules::anchorForOrigin(m.y, m.x);
    for (int r = 0; r < Block::GRID; ++r)
        for (int c = 0; c < Block::GRID; ++c)
            if (piece->cells[r][c] && rules::onBoard(at.row + r, at.column + c))
                preview[at.row + r][at.column + c] = piece->cells[r][c];
    // The type goes in the tens and the look in the units: type 3 gives 30 + LOOK_COMPLETE.
    board_looks::highlightLines(preview, board_looks::highlightType(piece) * 10 + UBlock::LOOK_COMPLETE);
}

void PieceDrag::ended() {
    hooks_.onTouchOver();
    if (Block* piece = state_.held(); piece && turn_.on(TurnEvent::Tap)) {
        // A tap: the mode turns the piece (replacing it in its slot) and lets go of it.
        const int slot = piece->slot;
        // The hook may put another piece in the slot, after which `piece` may be gone. The slot
        // was therefore copied first, and the pointer is only compared until the slot proves to
        // hold it still.
        hooks_.onRotateTap();
        if (state_.held()) state_.release();
        if (Block* still = state_.pieces()[slot]; still == piece) piece->setPosition(piece->homePosition);
        if (calls_.tapped) calls_.tapped();
        return;
    }
    if (turn_.liftedFromPress()) hooks_.onRotateDragEnded(); // the drop or the return below ends it
    // Also reached when the piece was let go of during the touch, so the callback has to cope with
    // nothing being held.
    if (calls_.release) calls_.release();
}

void PieceDrag::cancelled() {
    hooks_.onTouchOver();
    tray_.blockHint(false);
    if (Block* piece = state_.held()) {
        // The answer is not used: the touch is over, so the piece goes home even if the turn
        // refuses.
        turn_.on(TurnEvent::Return);
        returnHome(piece);
    }
    turn_.on(TurnEvent::Rest);
    if (calls_.cancelled) calls_.cancelled();
}

void PieceDrag::returnHome(Block* piece) {
    if (!piece) return;
    const std::function<int()> look = calls_.look ? calls_.look : [] { return int(UBlock::LOOK_TRAY); };
    sendHome(*piece, tray_.home(piece->slot, piece->getColumnCount(), piece->getRowCount()), look);
    // Let go of at once, while the slide still runs. A piece other than the held one leaves the
    // hold alone.
    if (state_.held() == piece) state_.release();
    // A preview left showing from the drag goes with the return.
    if (Block* preview = state_.previews()[piece->slot]) preview->setVisible(false);
    board_looks::restore(state_.board());
}

int PieceDrag::pick(const StateWriter::Slots& pieces, pf::Vec2 p) {
    const float half = tunables::HIT_PX / 2;
    // The square is centred half a tray cell above the origin, on the middle of a one-row piece.
    const float lift = rules::kTrayScale * UBlock::SIZE;
    // With a 300 px square, an origin at x 400 takes touches from x 250 to 550. Where two squares
    // overlap the lower slot wins, even if the other piece is nearer.
    for (int s = 0; s < rules::kTraySlots; ++s) {
        const Block* piece = pieces[s];
        if (!piece) continue;
        const pf::Vec2 w = piece->worldPosition();
        if (pf::Rect{w.x - half, w.y + lift - half, tunables::HIT_PX, tunables::HIT_PX}.containsPoint(p))
            return s;
    }
    return rules::kNoSlot;
}

void PieceDrag::lift(Block& piece) {
    // A piece caught while sliding home must lose that slide, or it would be pulled away from the
    // finger and get its tray look in mid-drag.
    piece.stopAllActions();
    piece.stopAllBlockActions();
    piece.setUScale(tunables::PREVIEW_SCALE); // the size of a freshly dropped board cell
    if (!piece.gray) piece.changeBlockColor(UBlock::LOOK_COMPLETE); // a piece that fits shows it
    piece.setDistance(PITCH);
    piece.setLocalZOrder(tunables::HELD_Z);
    piece.runAction(pf::scaleTo(tunables::LIFT_S, tunables::HELD_SCALE));
    piece.lifted = true;
    // Added to the present height, so a second lift in the same hold would raise the piece again.
    piece.setPositionY(piece.position().y + tunables::LIFT_PX);
}

void PieceDrag::showPreview(Block* preview, std::optional<pf::Vec2> at) {
    if (!preview) return;
    if (!at) preview->stopAllActions();
    if (at) preview->setPosition(*at);
    preview->setOpacity(tunables::COMPANION_OPACITY);
    preview->setVisible(at.has_value());
}

void PieceDrag::sendHome(Block& piece, pf::Vec2 home, std::function<int()> look) {
    piece.setScale(rules::trayPose(piece.getColumnCount(), piece.getRowCount(), PITCH).scale);
    piece.setLocalZOrder(0);
    // Stops a lift still growing the piece, which would undo the scale just set. It has to come
    // before the slide is started, or it would stop that too.
    piece.stopAllActions();
    Block* p = &piece;
    // The cells keep their drag look during the slide and change in the final call, so `look` is
    // asked on arrival and not at the release.
    pf::Action* back = piece.runAction(
        pf::sequence(pf::moveTo(tunables::RETURN_S, home), pf::call([p, look = std::move(look)] {
                         p->setUScale(tunables::TRAY_CELL_SCALE);
                         if (!p->gray) p->changeBlockColor(look());
                         p->setDistance(PITCH);
                     })));
    // The tag lets onResized find a running return and finish it early.
    if (back) back->setTag(RETURN_TAG);
    SoundManager::getInstance().playEffect(RETURN_SOUND);
    piece.lifted = false;
}
