#pragma once
// A tray piece under the finger: the screen's one touch listener, which piece a touch picks, the
// lift to drag size above the finger, the drop preview on the cell under the piece with the lines
// the drop would complete lit, and the slide back to its slot. Every step asks the turn first
// (rules/turn.hpp) and does nothing when it refuses. In the rotate mode a touch first holds the
// piece unlifted: the mode's hooks lift it into a drag (liftPress); a release before that is a
// tap that turns it. The end of the turn (the drop or the return) is the screen's.

#include "board/board_geometry.hpp"
#include "board/play_hooks.hpp"
#include "board/rules/turn.hpp"
#include "board/state_writer.hpp"
#include "board/tray.hpp"
#include "pieces/block.hpp"
#include "platform/base/geometry.hpp"
#include "platform/scene/touch.hpp"

#include <functional>
#include <optional>

class PieceDrag {
public:
    static constexpr int RETURN_TAG = 0x52455455; // a piece's slide back to its slot

    // What the drag leaves to the screen; each may be left empty.
    struct Calls {
        std::function<void()> release;   // a lifted piece let go of: the drop or the return
        std::function<void()> cancelled; // after a cancelled touch's return
        std::function<void()> tapped;    // after a tap on a pressed piece
        std::function<int()> look;       // the look of a piece sent home (the tray's look without)
    };

    PieceDrag(StateWriter& state, rules::Turn& turn, const BoardGeometry& geometry, Tray& tray,
              PlayHooks& hooks)
        : state_(state), turn_(turn), geometry_(geometry), tray_(tray), hooks_(hooks) {}

    // Once: the touch listener on `owner`.
    void listen(pf::Node* owner, Calls calls);
    bool began(const pf::Touch& touch);
    void moved(const pf::Touch& touch);
    void ended();
    void cancelled();

    // Rotate mode: the press becomes a drag.
    void liftPress();
    // The held piece at drag size, above the finger.
    void liftHeld();
    // Over a fitting spot the lines the drop would complete light up.
    void lightLines();
    // The piece slides back to its slot and is let go of; its preview hides, the board's cells
    // take their own looks again.
    void returnHome(Block* piece);

    // The first slot whose piece's hit square (300 px, centred half a tray cell above the
    // piece's origin) holds `p`, or kNoSlot.
    static int pick(const StateWriter::Slots& pieces, pf::Vec2 p);
    // Drag size: cells at the size of a dropped cell, the highlighted look when it fits, above
    // the finger and over the tray.
    static void lift(Block& piece);
    // The drop preview on the cell centre `at`, or hidden (nothing without a preview).
    static void showPreview(Block* preview, std::optional<pf::Vec2> at);
    // The piece slides back to `home` (board layer space), then its cells take tray size and the
    // look `look()` unless it is gray.
    static void sendHome(Block& piece, pf::Vec2 home, std::function<int()> look);

private:
    StateWriter& state_;
    rules::Turn& turn_;
    const BoardGeometry& geometry_;
    Tray& tray_;
    PlayHooks& hooks_;
    Calls calls_;
    pf::TouchListenerPtr listener_;
};
