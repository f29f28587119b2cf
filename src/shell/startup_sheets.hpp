#pragma once
// The sprite sheets every screen draws from, loaded before the first screen is built. One list for
// the game, the layout contact sheets and the resource tests, so none of them draws from a sheet
// the others lack.

struct StartupSheet {
    const char* sheet;
    const char* texture; // "" for the one the sheet names
};

inline constexpr StartupSheet STARTUP_SHEETS[] = {
    {"res/csb/cube.plist", ""},
    {"res/csb/item.plist", ""},
    {"res/csb/main.plist", ""},
    {"res/csb/popup.plist", ""},
    {"res/image/aniad_zarovel.plist", "res/image/aniad_zarovel.jpg"},
    {"res/image/aniad_zarovel_subsys.plist", "res/image/aniad_zarovel_subsys.jpg"},
};
