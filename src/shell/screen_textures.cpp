#include "shell/screen_textures.hpp"

#include "platform/scene/sprite_frame.hpp"

#include <algorithm>
#include <string>

namespace screen_textures {
namespace {

constexpr const char* HOME_SHEET = "res/image/aniad_zarovel.jpg";
constexpr const char* HOME_SHEET_MOVE = "res/image/aniad_zarovel_subsys.jpg";
constexpr const char* POPUPS = "res/csb/popup.png";
constexpr const char* MAIN = "res/csb/main.png";
constexpr const char* MAIN_HOME = "res/csb/main_home.png"; // the main sheet's frames the home screen shows
constexpr const char* ITEMS = "res/csb/item.png";
constexpr const char* ITEMS_HOME = "res/csb/item_home.png";
// The popup panels, each a texture of its own shown on no screen's list: decoded when a popup
// first draws it, dropped with the screen. A pause shows one panel, not four.
constexpr const char* PANEL_BIG = "res/csb/pan_big.png";
constexpr const char* PANEL_RESULT = "res/csb/pan_result.png";
constexpr const char* PANEL_MID = "res/csb/pan_mid.png";
constexpr const char* PANEL_SMALL = "res/csb/pan_small.png";
constexpr const char* CUBES = "res/csb/cube.png";
constexpr const char* BACKGROUND = "res/csb/BG9/BG.png";
constexpr const char* LOADING_BACKGROUND = "res/csb/BG9/loading_bg.png";
constexpr const char* LIGHT = "res/csb/BG9/bg_light.png";
constexpr const char* PLANT = "res/csb/BG9/bg_homeplant.png";
constexpr const char* COLUMN_PANEL = "res/csb/BG9/col_pan.png";
constexpr const char* LOGO = "res/csb/BG9/logo.png";

// Biggest first: each decode's passing copy then comes on top of as little as possible.
constexpr const char* MANAGED[] = {HOME_SHEET,
                                   HOME_SHEET_MOVE,
                                   POPUPS,
                                   MAIN,
                                   PANEL_BIG,
                                   PANEL_RESULT,
                                   PANEL_MID,
                                   ITEMS,
                                   MAIN_HOME,
                                   PLANT,
                                   PANEL_SMALL,
                                   CUBES,
                                   COLUMN_PANEL,
                                   LOGO,
                                   LIGHT,
                                   BACKGROUND,
                                   LOADING_BACKGROUND,
                                   ITEMS_HOME};
// Each biggest first, as MANAGED.
constexpr const char* LOADING[] = {LOADING_BACKGROUND, LOGO};
constexpr const char* HOME[] = {HOME_SHEET, HOME_SHEET_MOVE, MAIN_HOME,  PLANT,
                                LOGO,       LIGHT,           BACKGROUND, ITEMS_HOME};
// The light behind a new record is decoded when one shows, as the panels are.
constexpr const char* PLAY[] = {POPUPS, MAIN, ITEMS, MAIN_HOME, CUBES, COLUMN_PANEL, BACKGROUND, ITEMS_HOME};

bool shows(Screen screen, std::string_view name) {
    const auto list = shownOn(screen);
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

std::span<const char* const> managed() {
    return MANAGED;
}

std::span<const char* const> shownOn(Screen screen) {
    switch (screen) {
    case Screen::loading:
        return LOADING;
    case Screen::home:
        return HOME;
    case Screen::play:
        return PLAY;
    }
    return {};
}

void reserveAllBut(Screen screen) {
    auto& cache = pf::TextureCache::instance();
    for (const char* name : MANAGED)
        if (!shows(screen, name)) cache.reserve(name);
}

void use(Screen screen) {
    auto& cache = pf::TextureCache::instance();
    for (const char* name : MANAGED)
        if (!shows(screen, name)) cache.release(name);
    // A decode holds the picture twice for a moment (the decoded file and the texture), so the
    // smaller ones after the first to decode are dropped too and decoded again after it: the
    // passing copy of a big one never comes on top of them.
    const auto list = shownOn(screen);
    const auto first =
        std::find_if(list.begin(), list.end(), [&](const char* n) { return !cache.resident(n); });
    if (first == list.end()) return;
    for (auto it = first + 1; it != list.end(); ++it)
        cache.release(*it);
    for (auto it = first; it != list.end(); ++it)
        cache.restore(*it);
}

} // namespace screen_textures
