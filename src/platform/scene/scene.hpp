#pragma once
// A screen. The director tells it when it becomes the running scene (shown) and when another
// scene covers it or replaces it (hidden).

#include "platform/scene/node.hpp"

namespace pf {

class DumpWriter;

class Scene : public Node {
public:
    static std::shared_ptr<Scene> create() { return std::make_shared<Scene>(); }
    Scene();

    virtual void onShown() {}
    virtual void onHidden() {}
    // The class name the state dump shows.
    virtual std::string className() const { return "Scene"; }
    // The scene's own part of the state dump (a play screen's board, tray, score...): keys and
    // values written into the object the dump opened for it (see dump_writer.hpp).
    virtual void writeDump(DumpWriter& /*out*/) const {}
};
using ScenePtr = std::shared_ptr<Scene>;

} // namespace pf
