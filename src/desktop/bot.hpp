#pragma once
// `blockgame --headless --bot N`: a player that plays N whole games from launch through the same
// touches a script makes (finger.hpp): the loading screen, the home screen's mode button, tray to
// board drags, the tutorial's guided placements, the continue offer (taken and refused), the
// rewarded ad (watched and closed early), the game-over ads, the settings popup (closed, sound and
// vibration switched, the trip home), and play again. Moves come from the pure rule
// rules::chooseBotMove over the play screen's model; positions from the play-screen probe.
//
// It prints a line per game (moves, score, revives, game and wall time), the memory in use every
// 100 games, and a summary. A bot that sees nothing change for two minutes of game time stops,
// says what it saw, and fails (status 1), so a screen that hangs is found, not waited on.
//
// The journal (`--journal FILE`) gets a line before each saved game and each key write, so a
// run killed at any moment can be checked against what it meant to keep:
//   mode classic|move                     (once, at the start of the run)
//   save <size and hash of the saved game> (from the game's "saved game: " log line)
//   key <name> <integer or true/false>

#include "platform/rules/draw.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <random>
#include <string>

class PlayScene;
namespace pf {
class Node;
}

namespace desktop {

class DesktopHost;
class Session;

struct BotConfig {
    long games = 1;
    bool moveMode = false;
    std::uint32_t seed = 1;    // the bot's own choices; the game's draws have the run's seed
    bool reportVisits = false; // a line for each visit of a play screen: its board and tray
};

// The journal: open from before the launch (whose key writes count too) to the end of the run.
class BotJournal {
public:
    BotJournal(const std::string& path, bool moveMode);
    ~BotJournal();
    BotJournal(const BotJournal&) = delete;
    BotJournal& operator=(const BotJournal&) = delete;
    bool isOpen() const { return fd_ >= 0; }

private:
    void line(const std::string& text) const;
    int fd_ = -1;
};

// What the bot did, for its summary and its tests.
struct BotTotals {
    long games = 0, moves = 0, revives = 0, refusedContinues = 0, adsClosedEarly = 0, adsWatched = 0;
    long tripsHome = 0, settingsOpened = 0, tutorialSteps = 0, restarts = 0;
    long misses = 0; // drags released over the cell the rule chose that did not land
    long long scoreSum = 0;
    int bestScore = 0;
};

class Bot {
public:
    static constexpr double STUCK_SECONDS = 120; // of game time with nothing changing

    Bot(Session& session, DesktopHost& host, const BotConfig& config, std::ostream& out);
    Bot(const Bot&) = delete;
    Bot& operator=(const Bot&) = delete;

    // Plays until `games` games have ended or the session closes; 0, or 1 when the bot got stuck.
    int run();
    const BotTotals& totals() const { return totals_; }

private:
    struct Game {
        long moves = 0;
        int revives = 0;
        int score = 0;
        long startFrame = 0;
        double wallStart = 0;
        bool over = false; // its result panel has shown
    };

    void step();
    void frame();
    // Each returns true when it acted this step (touches or frames).
    bool handleAd();
    bool handleHome();
    bool handlePlay(PlayScene& screen);
    bool handlePopups(PlayScene& screen);
    bool playMove(PlayScene& screen);
    bool tutorialMove(PlayScene& screen);
    void endGame(PlayScene& screen);
    void startGame();
    // Steps a popup's node has been visible (0 when it is not); counts this step.
    int settled(const pf::Node* node);
    bool tap(const std::string& name, pf::Node* root = nullptr);
    // BLOCKGAME_BOT_TRACE set: each action, with its frame.
    void trace(const std::string& what) const;
    bool chance(double p) { return pf::drawChance(random_, p); }
    void waitFrames(int n);
    // A fingerprint of what is on the screen, to notice a bot that no longer moves anything.
    std::uint64_t fingerprint() const;
    std::string describe() const;

    Session& session_;
    Session* counter_ = nullptr; // the session, counting frames, while run() runs
    DesktopHost& host_;
    BotConfig config_;
    std::ostream& out_;
    std::mt19937 random_;
    BotTotals totals_;
    Game game_;
    long frames_ = 0;
    double wallStart_ = 0;
    // The ad on the screen and what the bot decided for it.
    std::string adSeen_;
    double adCloseAt_ = -1;            // seconds left at which to close it early; negative: let it run
    const void* homeTapped_ = nullptr; // the home screen being answered
    int homeFrames_ = 0;
    const void* lastScene_ = nullptr;
    int lastPlayState_ = 0;
    std::map<const pf::Node*, int> popupFrames_;
    std::uint64_t lastPrint_ = 0;
    long unchangedFrames_ = 0;
    bool stuck_ = false;
    bool tracing_ = false;
};

} // namespace desktop
