#include "desktop/app_factory.hpp"

#include "desktop/demo_scene.hpp"

namespace desktop {

std::unique_ptr<pf::Application> makeApplication(bool demo) {
    if (demo) return std::make_unique<DemoApplication>();
    return std::make_unique<DemoApplication>(); // the game's application goes here
}

} // namespace desktop
