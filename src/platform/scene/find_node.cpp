#include "platform/scene/find_node.hpp"

namespace pf {
namespace {

Node* directChild(const Node& node, const std::string& name, bool visibleOnly) {
    for (const auto& child : node.children())
        if (child->name() == name && (!visibleOnly || child->isVisible())) return child.get();
    return nullptr;
}

} // namespace

Node* findNode(Node* root, const std::string& name, bool visibleOnly) {
    if (!root || (visibleOnly && !root->isVisible())) return nullptr;
    if (Node* hit = directChild(*root, name, visibleOnly)) return hit;
    for (const auto& child : root->children()) {
        if (visibleOnly && !child->isVisible()) continue;
        if (Node* hit = directChild(*child, name, visibleOnly)) return hit;
        if (Node* hit = findNode(child.get(), name, visibleOnly)) return hit;
    }
    return nullptr;
}

} // namespace pf
