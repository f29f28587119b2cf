#pragma once
// A screen. The director tells it when it becomes the running scene (shown) and when another
// scene covers it or replaces it (hidden), and gives the running scene the visible size, again
// whenever the window changes: the scene's layout root is then laid out for that size and
// onResized follows.

#include "platform/scene/node.hpp"

namespace pf {

class DumpWriter;

class Scene : public Node {
public:
    static std::shared_ptr<Scene> create() { return std::make_shared<Scene>(); }
    Scene();

    virtual void onShown() {}
    virtual void onHidden() {}

    void setContentSize(Size size) override;
    // The layout that fills the screen (held weakly); laid out for the scene's size now and after
    // every change of it.
    void setLayoutRoot(const NodePtr& root);
    // The class name the state dump shows.
    virtual std::string className() const { return "Scene"; }
    // The scene's own part of the state dump (a play screen's board, tray, score...): keys and
    // values written into the object the dump opened for it (see dump_writer.hpp).
    virtual void writeDump(DumpWriter& /*out*/) const {}

protected:
    // After a change of size, once the layout root has been laid out again.
    virtual void onResized(Size /*size*/) {}

private:
    std::weak_ptr<Node> layoutRoot_;
};
using ScenePtr = std::shared_ptr<Scene>;

} // namespace pf
