#include "platform/scene/scene.hpp"

#include "platform/scene/director.hpp"

namespace pf {

Scene::Scene() {
    setContentSize(Director::instance().visibleSize());
}

} // namespace pf
