#pragma once
// The names `--scene` and a script's `scene` take, each with its line for --help. Plain data, so
// the option and script parsers (and their fuzz target) build without any screen or SDL;
// makeApplication (app_factory.hpp) makes the application of each.

#include <string>
#include <vector>

namespace desktop {

struct SceneName {
    const char* name;    // what --scene takes
    const char* summary; // one line for --help
};

// The default first; names are unique.
const std::vector<SceneName>& sceneList();
inline constexpr const char* DEFAULT_SCENE = "demo"; // until the game's own start-up screens exist

bool isSceneName(const std::string& scene);
// "demo, classic": for error messages.
std::string sceneNames();

} // namespace desktop
