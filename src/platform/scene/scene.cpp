/*
 * Keeps a scene's content size and its layout root in step: each real change lays the root out
 * first, then calls onResized.
 */
#include "platform/scene/scene.hpp"

#include "platform/scene/director.hpp"
#include "platform/scene/layout.hpp"

namespace pf {

Scene::Scene() {
    // Virtual calls stop at Scene during construction, so a subclass's onResized does not see this
    // first size.
    setContentSize(Director::instance().visibleSize());
}

void Scene::setContentSize(Size size) {
    if (size == contentSize()) return;
    Node::setContentSize(size);
    if (NodePtr root = layoutRoot_.lock()) Layout::applySize(*root, size);
    onResized(size);
}

void Scene::setLayoutRoot(const NodePtr& root) {
    layoutRoot_ = root;
    if (root) Layout::applySize(*root, contentSize());
}

} // namespace pf
