#pragma once
// The values one game of a play screen holds beside its board, its score and its turn, and the
// game's counters from the store. A restart sets GameValues afresh by assignment.

#include "board/keys.hpp"
#include "board/rules/bitboard.hpp"
#include "pieces/ublock.hpp"
#include "platform/base/geometry.hpp"

#include <vector>

struct GameValues {
    float idleTime = 0;                               // since the last finished touch: the hint at 5 s
    int refillCount = 0;                              // trays dealt after the first
    int guideStep = 0;                                // the tutorial's step
    bool noviceGuide = false;                         // a tutorial is playing
    std::vector<int> usableColors{UBlock::LOOK_TRAY}; // the looks a tray piece is drawn from
    rules::Bitboard previewBoard = 0;                 // scratch board of a hypothetical placement
};

// How a restart began the game.
enum class GameStart { New, Resumed, Tutorial };

// The game's counters as the store has them (loaded at each restart).
struct GameCounters {
    bool isNewGame = true;
    int gameCount = 0;    // games ended in this mode
    int reportedGame = 0; // the last game number reported to telemetry
    GameStart startedAs = GameStart::New;

    // From the store, at each restart; a game number not reported yet is reported now (to telemetry
    // when `reports`) and stored as reported.
    void load(const keys::ModeKeys& keys, bool reports);
};
