/*
 * Reads a mode's counters from the store and settles the reported game number.
 */
#include "board/game_values.hpp"

#include "telemetry/net_log_tool.hpp"

void GameCounters::load(const keys::ModeKeys& k, bool reports) {
    isNewGame = keys::get(k.newGame);
    gameCount = keys::get(k.gameCount);
    reportedGame = keys::get(k.reportedGame);
    if (reportedGame == gameCount) return;
    reportedGame = gameCount;
    // Stored even when nothing is sent to telemetry.
    keys::set(k.reportedGame, reportedGame);
    if (reports) NetLogTool::getInstance().levelRetention(gameCount);
}
