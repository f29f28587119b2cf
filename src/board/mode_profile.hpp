#pragma once
// What the two play screens do differently, as data: their keys, files, layouts and music.

#include "board/keys.hpp"

#include <string>

struct ModeProfile {
    keys::ModeKeys keys;
    // The same keys' names, for call sites that pass the store a name.
    std::string scoreKey;        // score of the unfinished game
    std::string bestKey;         // best score
    std::string newGameKey;      // no unfinished game is stored
    std::string finishGuideKey;  // the tutorial has been completed
    std::string gameCountKey;    // number of the current game
    std::string reportedGameKey; // last game number reported
    std::string reviveKey;       // revives taken in this game
    std::string shownNewBestKey; // the new-best popup has shown in this game
    std::string savedGameFile;   // in the writable directory
    std::string rootLayout;
    std::string newBestLayout;
    std::string newBestBadgeLayout;
    std::string gameOverLayout; // the result panel
    std::string music;
    bool reportsGames = false; // a new game number is reported to telemetry

    static const ModeProfile& classic();
    static const ModeProfile& moveMode();
};
