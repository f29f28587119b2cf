#pragma once
// A screen. The director tells it when it becomes the running scene (shown) and when another
// scene covers it or replaces it (hidden).

#include "platform/scene/node.hpp"

namespace pf {

class Scene : public Node {
public:
    static std::shared_ptr<Scene> create() { return std::make_shared<Scene>(); }
    Scene();

    virtual void onShown() {}
    virtual void onHidden() {}
    // The class name the state dump shows.
    virtual std::string className() const { return "Scene"; }
};
using ScenePtr = std::shared_ptr<Scene>;

} // namespace pf
