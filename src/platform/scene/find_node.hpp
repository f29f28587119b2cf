#pragma once
// The lookup every screen uses for a node of a loaded layout by name. Depth first with a one-level
// look-ahead: at each node a direct child of that name first; then, child by child, a direct child
// of that child, then that child's own subtree searched the same way. The first hit wins, so where
// a name repeats, the copy in the earlier child's subtree is the one found.

#include "platform/scene/node.hpp"

#include <string>

namespace pf {

// With `visibleOnly` a hidden node is never a hit and nothing below it is searched (a scripted tap
// then meets the node the game would, among those a finger can reach).
Node* findNode(Node* root, const std::string& name, bool visibleOnly = false);

} // namespace pf
