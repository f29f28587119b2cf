#pragma once
// What the two play screens do differently, as data: their keys, files, layouts and music.

#include "board/keys.hpp"

#include <string>

struct ModeProfile {
    keys::ModeKeys keys;
    std::string savedGameFile; // in the writable directory
    std::string rootLayout;
    std::string newBestLayout;
    std::string newBestBadgeLayout;
    std::string gameOverLayout; // the result panel
    std::string music;
    bool reportsGames = false; // a new game number is reported to telemetry

    static const ModeProfile& classic();
    static const ModeProfile& moveMode();
};
