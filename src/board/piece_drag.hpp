#pragma once
// A tray piece under the finger: which piece a touch picks, the lift to drag size above the
// finger, the drop preview on the cell under the piece, and the slide back to its slot. The
// screen's touch handling (touch.cpp) decides when, asking the turn; this part holds how, and the
// screen's one touch listener.

#include "board/state_writer.hpp"
#include "pieces/block.hpp"
#include "platform/base/geometry.hpp"
#include "platform/scene/touch.hpp"

#include <functional>
#include <optional>

class PieceDrag {
public:
    static constexpr int RETURN_TAG = 0x52455455; // a piece's slide back to its slot

    // Once: `listener` on `owner`.
    void listen(pf::Node* owner, pf::TouchListener listener);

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
    pf::TouchListenerPtr listener_;
};
