#pragma once
// The scripted finger: taps on named nodes and piece drags, as `tapnode` and `dragpiece` do them.
// The script runner and the bot share these, so a bot's touches are a script's touches.

#include "platform/base/geometry.hpp"

#include <string>

class PlayScreenProbe;

namespace pf {
class Node;
}

namespace desktop {

class Session;

// The first visible node of that name: on the overlay first (it is drawn over the scene), then in
// the running scene, with the game's own lookup so that where a name repeats the finger meets the
// node the game means. Null when there is none.
pf::Node* visibleNamedNode(const std::string& name);

// Finger 0 down and up at the centre of that node; false (nothing touched) when there is none.
// With `root`, the node is looked for below it only (a name that several popups use).
bool tapNamedNode(const std::string& name, pf::Node* root = nullptr);

enum class DragResult { NoSlot, NoCell, NoPiece, Released };

// Picks up the piece of tray slot `slot`, steers the finger until the piece's origin (wherever the
// screen draws it relative to the finger, however it lifts) sits over cell (row, col), and lets go
// there. NoPiece: the slot was empty or locked (the finger went down and up where it was).
DragResult dragPiece(Session& session, const PlayScreenProbe& probe, int slot, int row, int col);

inline constexpr int DRAG_FRAMES = 12;  // frames of travel to the cell
inline constexpr int SETTLE_FRAMES = 8; // and at most this many to correct the aim

} // namespace desktop
