/*
 * Keeps the scene names in one static table, built on first use. The name check and the
 * comma-separated list both loop over it, so a new entry reaches both; the check is exact and
 * case-sensitive.
 */
#include "desktop/scene_list.hpp"

namespace desktop {

const std::vector<SceneName>& sceneList() {
    static const std::vector<SceneName> list = {
        {"demo", "the platform's demo: a button, a draggable tile, pulsing tiles"},
        {"classic", "the classic play screen straight away, sheets loaded as at start-up"},
    };
    return list;
}

bool isSceneName(const std::string& scene) {
    for (const SceneName& entry : sceneList())
        if (scene == entry.name) return true;
    return false;
}

std::string sceneNames() {
    std::string names;
    for (const SceneName& entry : sceneList())
        names += (names.empty() ? "" : ", ") + std::string(entry.name);
    return names;
}

} // namespace desktop
