#pragma once
// The application `blockgame` runs. One place to change when the game's own application arrives.

#include "platform/scene/application.hpp"

#include <memory>

namespace desktop {

// `demo`: the platform's demo scene (what end-to-end tests of the desktop driver itself run).
std::unique_ptr<pf::Application> makeApplication(bool demo);

} // namespace desktop
