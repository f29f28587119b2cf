/*
 * Plays whole games by looking at what is on the screen, doing one thing about it and letting the
 * session advance. run() repeats step(), which lets a full-screen ad answer first, then the play
 * or home scene; a step that no handler takes just advances one frame. Handlers touch named nodes
 * or drag pieces, and every frame they spend goes through the counting session, so frames_ is the
 * clock for all game times. Bot::frame() also compares fingerprints of the screen, and a long run
 * of equal ones ends the run as stuck. The journal stands apart from the bot: it hooks the log and
 * the key-value store and appends what they report to a file.
 */
#include "desktop/bot.hpp"

#include "board/mode_profile.hpp"
#include "board/play_scene.hpp"
#include "board/rules/bot_policy.hpp"
#include "board/script_probe.hpp"
#include "desktop/desktop_host.hpp"
#include "desktop/finger.hpp"
#include "desktop/script_runner.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "shell/home_scene.hpp"

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <ostream>
#include <sstream>
#include <unistd.h>
#include <vector>

namespace desktop {
namespace {

constexpr int FRAMES_PER_SECOND = 60;
// Compared with settled(), which counts the bot's steps; the test is "more than 20", so the tap
// comes on the 21st step that sees the popup.
constexpr int POPUP_SETTLE_FRAMES = 20;  // a popup is left to finish coming in before a tap
constexpr int HOME_RETRY_FRAMES = 30;    // a mode button that did not take the tap is pressed again
constexpr double SETTINGS_CHANCE = 0.03; // per move: open the settings popup
constexpr double TAKE_CONTINUE = 0.5;    // the continue offer: watch the ad, else refuse
constexpr double CLOSE_REWARDED = 0.3;   // a rewarded ad closed before its reward
constexpr double CLOSE_INTERSTITIAL = 0.7;
// Tested only when a sample is taken, so it has to stay a multiple of SAMPLE_EVERY for a line to
// appear at each of its multiples.
constexpr int MEMORY_EVERY = 100; // games between memory lines
constexpr int SAMPLE_EVERY = 10;  // games between the samples the growth is fitted to

// The guided placements, as the tutorials lay them out: the slot the step lets the finger pick
// and the cell its piece's origin must be released on.
struct GuidedStep {
    // Indices count from zero: {1, 5, 3} is the middle of the three slots, released at row 5,
    // column 3.
    int slot, row, column;
};
// Both tables are indexed by the screen's guideStep(), so the order of the entries is the order of
// the tutorial's steps.
constexpr std::array<GuidedStep, 3> CLASSIC_GUIDE = {{{1, 5, 3}, {1, 5, 4}, {1, 5, 4}}};
constexpr std::array<GuidedStep, 3> MOVE_GUIDE = {{{1, 2, 1}, {2, 7, 1}, {1, 4, 1}}};

// A steady clock has no meaningful zero, so only differences between two calls are used; a change
// of the system's date does not disturb them.
double wallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// VmRSS and VmHWM of this process, in kB (0 when /proc cannot say).
struct Memory {
    long rssKb = 0, peakKb = 0;
};
Memory memoryNow() {
    Memory m;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // The label is six characters long, so the number is read from offset 6; atol skips the
        // blanks before it and stops at the " kB" after it.
        if (line.rfind("VmRSS:", 0) == 0) m.rssKb = std::atol(line.c_str() + 6);
        if (line.rfind("VmHWM:", 0) == 0) m.peakKb = std::atol(line.c_str() + 6);
    }
    return m;
}

std::string megabytes(long kb) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f MB", double(kb) / 1024);
    return text;
}

// A node can be switched on while something above it is hidden, so the walk goes up to the root
// and one hidden ancestor is enough for false.
bool visible(const pf::Node* node) {
    for (; node; node = node->parent())
        if (!node->isVisible()) return false;
    return true;
}

// The session the bot plays on, counting the frames it steps for the games' times.
class CountingSession final : public Session {
public:
    // Keeps references only: the inner session and the counter must outlive it. dragPiece() is
    // handed this wrapper, so the frames spent inside a drag are counted as well.
    CountingSession(Session& inner, long& frames) : inner_(inner), frames_(frames) {}
    void frame() override {
        inner_.frame();
        ++frames_;
    }
    void background(double seconds) override { inner_.background(seconds); }
    bool screenshot(const std::string& path, std::string& error) override {
        return inner_.screenshot(path, error);
    }
    bool closed() const override { return inner_.closed(); }

private:
    Session& inner_;
    long& frames_;
};

// Xor, then multiply, wrapping at 64 bits. The result depends on the order of the values, so
// fingerprint() must mix them in the same order each time.
std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
    return (h ^ v) * 0x100000001b3ULL;
}

} // namespace

// The generator is seeded from the config alone, so one seed gives one sequence of choices.
// Tracing asks only whether the variable exists; even an empty value turns it on.
Bot::Bot(Session& session, DesktopHost& host, const BotConfig& config, std::ostream& out)
    : session_(session), host_(host), config_(config), out_(out), random_(config_.seed),
      tracing_(std::getenv("BLOCKGAME_BOT_TRACE") != nullptr) {}

// Returns 1 only when stuck; a session closed before the wanted number of games still gives 0 and
// a summary of what was played.
int Bot::run() {
    CountingSession counting(session_, frames_);
    counter_ = &counting;
    wallStart_ = wallSeconds();
    // The first game does not pass through startGame(), so its clock starts here and its times
    // include the loading and home screens.
    game_.wallStart = wallStart_;
    std::vector<std::pair<long, long>> samples; // (games, rss kB)
    const Memory first = memoryNow();
    long peakAtHalf = first.peakKb; // a peak that still grows in the second half is a leak's sign
    // The game count stays the same for many steps, so this remembers the last count sampled and
    // keeps it to one sample each. Starting at -1 lets the count 0 be sampled too.
    long sampledAt = -1;
    while (totals_.games < config_.games && !session_.closed() && !stuck_) {
        step();
        if (totals_.games % SAMPLE_EVERY == 0 && totals_.games != sampledAt) {
            sampledAt = totals_.games;
            const Memory m = memoryNow();
            samples.emplace_back(totals_.games, m.rssKb);
            // Holds the peak of the last sample no later than the middle: in a run of 30 games the
            // half is 15, so the sample at 10 games is the one kept.
            if (totals_.games <= config_.games / 2) peakAtHalf = m.peakKb;
            if (totals_.games > 0 && totals_.games % MEMORY_EVERY == 0)
                out_ << "memory after " << totals_.games << " games: rss " << megabytes(m.rssKb) << ", peak "
                     << megabytes(m.peakKb) << std::endl;
        }
    }
    // The wrapper is a local of this function, so the pointer is dropped before it dangles;
    // frame() and the drags work only while run() is running.
    counter_ = nullptr;
    const double wall = wallSeconds() - wallStart_;
    const Memory last = memoryNow();

    // Growth: the slope of RSS over games, fitted to the later half of the samples (the first
    // games fill caches and the allocator's pools).
    double growthPer100 = 0;
    // A run of 100 games has 11 samples, at 0, 10, ... 100; from is 5, so the line is fitted to
    // the six from game 50 on.
    const std::size_t from = samples.size() / 2;
    // A slope needs two points; a run too short for that reports a growth of 0.
    if (samples.size() - from >= 2) {
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = from; i < samples.size(); ++i) {
            const double x = double(samples[i].first), y = double(samples[i].second);
            n += 1;
            sx += x;
            sy += y;
            sxx += x * x;
            sxy += x * y;
        }
        // Least squares. With samples (10, 1000) and (20, 1050): d = 2*500 - 30*30 = 100, the
        // numerator is 2*31000 - 30*2050 = 500, so the slope is 5 kB a game, 500 kB per 100 games,
        // printed as 0.49 MB. d is zero when all x are equal, which would divide by zero.
        const double d = n * sxx - sx * sx;
        if (d > 0) growthPer100 = (n * sxy - sx * sy) / d * 100;
    }
    out_ << "bot: " << totals_.games << " games (" << (config_.moveMode ? "move" : "classic") << "), "
         << totals_.moves << " moves, " << totals_.revives << " revives, " << totals_.refusedContinues
         << " continues refused, " << totals_.adsWatched << " rewarded ads watched, "
         << totals_.adsClosedEarly << " ads closed early, " << totals_.tripsHome << " trips home, "
         << totals_.settingsOpened << " settings opened, " << totals_.restarts << " restarts, "
         << totals_.tutorialSteps << " tutorial steps, " << totals_.misses << " drops missed" << std::endl;
    char figures[256];
    // The means are guarded because a session may close before the first game ends.
    std::snprintf(figures, sizeof figures,
                  "bot: best score %d, mean score %.0f, %.1f s of game time, %.1f s wall (%.2f s a game)",
                  totals_.bestScore, totals_.games ? double(totals_.scoreSum) / double(totals_.games) : 0.0,
                  double(frames_) / FRAMES_PER_SECOND, wall,
                  totals_.games ? wall / double(totals_.games) : 0.0);
    out_ << figures << std::endl;
    char memory[320];
    std::snprintf(memory, sizeof memory,
                  "bot: memory: rss at start %s, final %s, peak %s, growth %.2f MB per 100 games; peak at "
                  "half the run %s",
                  megabytes(first.rssKb).c_str(), megabytes(last.rssKb).c_str(),
                  megabytes(last.peakKb).c_str(), growthPer100 / 1024, megabytes(peakAtHalf).c_str());
    out_ << memory << std::endl;
    return stuck_ ? 1 : 0;
}

// Advances first and compares afterwards, so the fingerprint shows the result of the touch that
// came before this frame. One difference resets the count.
void Bot::frame() {
    counter_->frame();
    const std::uint64_t now = fingerprint();
    if (now != lastPrint_) {
        lastPrint_ = now;
        unchangedFrames_ = 0;
        return;
    }
    // 120 s at 60 frames a second: the 7200th unchanged frame in a row sets stuck_, which ends the
    // loop in run().
    if (++unchangedFrames_ >= long(STUCK_SECONDS * FRAMES_PER_SECOND)) {
        stuck_ = true;
        out_ << "bot: stuck: nothing changed for " << STUCK_SECONDS << " s of game time: " << describe()
             << std::endl;
    }
}

void Bot::waitFrames(int n) {
    for (int i = 0; i < n && !session_.closed() && !stuck_; ++i)
        frame();
}

// The ad comes first because it covers the scene below and takes its touches. A handler that
// returns false has spent no frame, so the one at the end keeps the game moving through loading,
// animations and scene changes.
void Bot::step() {
    if (handleAd()) return;
    pf::Scene* scene = pf::Director::instance().runningScene();
    // Scenes are told apart by address. This runs after the ad check, so a scene that came up
    // under an ad counts as entered once the ad has gone.
    const bool entered = scene != lastScene_;
    lastScene_ = scene;
    if (auto* play = dynamic_cast<PlayScene*>(scene)) {
        if (entered && config_.reportVisits) {
            // What the visit began with, for a kill test to hold against the saved game.
            const rules::PlayModel& m = play->model();
            out_ << "bot: entered " << (config_.moveMode ? "move" : "classic") << ": board " << std::hex
                 << m.bits() << std::dec << " tray";
            for (const rules::SlotModel& slot : m.slots)
                out_ << ' ' << slot.shapeId;
            out_ << (play->noviceGuide() ? " tutorial" : "") << std::endl;
        }
        if (handlePlay(*play)) return;
    } else if (dynamic_cast<HomeScene*>(scene)) {
        if (handleHome()) return;
    }
    frame();
}

// A full-screen ad takes every touch: the bot lets it run or closes it early, decided as it appears.
bool Bot::handleAd() {
    const std::string kind = host_.adShowing();
    if (kind.empty()) {
        adSeen_.clear();
        return false;
    }
    // The decision is drawn once per ad. adSeen_ is cleared when no ad shows, so a later ad of the
    // same kind gets a draw of its own.
    if (kind != adSeen_) {
        adSeen_ = kind;
        const bool rewarded = kind == "rewarded";
        const double seconds = rewarded ? DesktopHost::REWARDED_SECONDS : DesktopHost::INTERSTITIAL_SECONDS;
        adCloseAt_ = -1;
        // The draw is in seconds left, not elapsed, and keeps 0.3 s from both ends: an ad of 10 s
        // would be closed with between 0.3 and 9.7 s to go. A rewarded ad left to run is counted
        // as watched here, when it appears.
        if (chance(rewarded ? CLOSE_REWARDED : CLOSE_INTERSTITIAL))
            adCloseAt_ = pf::drawReal(random_, 0.3, seconds - 0.3);
        else if (rewarded)
            ++totals_.adsWatched;
    }
    // One attempt per ad: the mark goes back to negative whether or not the button was found, and
    // the ad then runs on.
    if (adCloseAt_ >= 0 && host_.adSecondsLeft() <= adCloseAt_) {
        if (tap("ad_close")) ++totals_.adsClosedEarly;
        adCloseAt_ = -1;
    }
    frame();
    return true;
}

// Call it only while a HomeScene is running: the cast is used without a test, since step() has
// made the same one. Once the scene is entering a game it returns false, so no second tap goes
// out.
bool Bot::handleHome() {
    auto* home = dynamic_cast<HomeScene*>(pf::Director::instance().runningScene());
    if (home->enteringGame) return false;
    // A new home screen starts the count again, so its first tap falls on frame 0 and the next
    // ones on 30, 60 and so on.
    if (home != homeTapped_) {
        homeTapped_ = home;
        homeFrames_ = 0;
    }
    // The first try at once; then again now and then, should the tap have met the button mid-"in".
    if (homeFrames_++ % HOME_RETRY_FRAMES == 0) tap(config_.moveMode ? "btn_crazymove" : "btn_classic");
    frame();
    return true;
}

// Bookkeeping comes first, then popups, then the move. The popups must be asked before the early
// returns below, because they show while the game is over or paused, when no move is possible.
bool Bot::handlePlay(PlayScene& screen) {
    // A revive: over, then playing again without the result panel.
    if (lastPlayState_ == rules::GAME_OVER && screen.playState() == rules::PLAYING && !game_.over)
        ++game_.revives;
    lastPlayState_ = screen.playState();
    // Read only while playing, so the score of the last playing step is what endGame() reports.
    if (screen.playState() == rules::PLAYING) game_.score = screen.score();

    if (handlePopups(screen)) return true;
    if (screen.playState() != rules::PLAYING || screen.paused() || screen.holdBlock()) return false;
    // Whether the turn takes a finger on a piece now, by the turn's own table.
    rules::TurnPhase next{};
    // Only the yes or no matters; the phase written to next is not used.
    if (!rules::nextPhase(screen.turnPhase(), rules::TurnEvent::Pick, next)) return false;
    if (screen.noviceGuide()) return tutorialMove(screen);
    return playMove(screen);
}

// How long a popup's node has been on the screen, in the bot's steps.
int Bot::settled(const pf::Node* node) {
    if (!visible(node)) {
        popupFrames_.erase(node);
        return 0;
    }
    return ++popupFrames_[node];
}

// The root limits the search to one popup: both the continue offer and the settings popup are
// asked for a "btn_close".
bool Bot::tap(const std::string& name, pf::Node* root) {
    const bool tapped = tapNamedNode(name, root);
    trace("tap " + name + (tapped ? "" : " (not there)"));
    return tapped;
}

void Bot::trace(const std::string& what) const {
    if (tracing_) out_ << "bot: frame " << frames_ << ": " << what << std::endl;
}

bool Bot::handlePopups(PlayScene& screen) {
    // The tap is the argument, so it is made before this body steps the frame. The step counts as
    // used even when the button was not there.
    auto act = [this](bool tapped) {
        frame();
        return tapped || true;
    };
    // The rating invitation, on the third record.
    if (pf::Node* rating = screen.gameEnd().rating().node; settled(rating) > POPUP_SETTLE_FRAMES) {
        popupFrames_.erase(rating);
        return act(tap(chance(0.3) ? "btn_n_support" : "btn_no_thanks", rating));
    }
    // The end of the tutorial.
    if (pf::Node* ok = visibleNamedNode("btn_n_ok"); ok && settled(ok) > POPUP_SETTLE_FRAMES) {
        popupFrames_.erase(ok);
        ++totals_.tutorialSteps;
        return act(tap("btn_n_ok"));
    }
    pf::Node* offer = screen.gameEnd().offer().node;
    // settled() stands first in the condition so that its count goes on whatever the other tests
    // say.
    if (settled(offer) > POPUP_SETTLE_FRAMES && !screen.gameEnd().offerAnswered()) {
        popupFrames_.erase(offer);
        const bool take = chance(TAKE_CONTINUE);
        if (!take) ++totals_.refusedContinues;
        return act(tap(take ? "btn_n_ad" : "btn_close", offer));
    }
    pf::Node* result = screen.gameEnd().results().node;
    // Counts the game on the first step its result panel is seen, without waiting for it to
    // settle; game_.over keeps later steps from counting it again.
    if (visible(result) && !game_.over && screen.playState() == rules::GAME_OVER &&
        !screen.gameEnd().resultsLeaving())
        endGame(screen);
    // Play again, once the rating invitation (drawn over the panel) has gone.
    if (settled(result) > POPUP_SETTLE_FRAMES && !screen.gameEnd().resultsLeaving() &&
        !visible(screen.gameEnd().rating().node)) {
        popupFrames_.erase(result);
        tap("btn_result", result);
        // The new game begins only if the panel took the tap and is leaving. Otherwise game_ stays
        // over, and the tap is tried again after another wait.
        if (screen.gameEnd().resultsLeaving()) startGame();
        return act(true);
    }
    pf::Node* settings = screen.settings().panel().node;
    if (settled(settings) > POPUP_SETTLE_FRAMES && !screen.settings().leaving() && screen.paused()) {
        popupFrames_.erase(settings);
        // One roll picks the way out: below 0.30 home, below 0.32 restart, below 0.45 switch sound
        // or vibration and then close, otherwise just close. A roll of 0.40 therefore makes two
        // taps.
        const double roll = pf::drawUnit(random_);
        if (roll < 0.3) {
            ++totals_.tripsHome;
            // A later home screen may be allocated at the old one's address; forgetting the
            // pointer makes sure it is treated as new. game_ is kept, so moves made after the
            // return add to the same count.
            homeTapped_ = nullptr;
            return act(tap("btn_home", settings));
        }
        if (roll < 0.32) {
            ++totals_.restarts;
            // The game broken off here never reaches endGame(), so its moves and score are left
            // out of the totals and it does not count towards the games asked for.
            startGame();
            return act(tap("btn_restart", settings));
        }
        if (roll < 0.45) tap(chance(0.5) ? "btn_voice" : "btn_shake", settings);
        return act(tap("btn_close", settings));
    }
    return false;
}

bool Bot::playMove(PlayScene& screen) {
    // A copy, not a reference: it is compared with the live model once the drag has changed it.
    const rules::PlayModel before = screen.model();
    std::array<int, 3> tray{};
    for (std::size_t i = 0; i < tray.size(); ++i)
        tray[i] = before.slots[i].filled() ? before.slots[i].shapeId : rules::kNoShape;
    const std::optional<rules::BotMove> move = rules::chooseBotMove(before.bits(), tray);
    if (!move) return false; // the game-over check is on its way
    // The chance is drawn first; if it comes up but the pause button is not there, the bot goes on
    // to make its move.
    if (chance(SETTINGS_CHANCE) && tap("btn_pause")) {
        ++totals_.settingsOpened;
        frame();
        return true;
    }
    // The drag steps its own frames through the counter. One that did not get as far as a release
    // is neither a move nor a miss.
    if (dragPiece(*counter_, PlayScreenProbe(screen), move->slot, move->row, move->column) !=
        DragResult::Released)
        return true;
    // A miss needs both signs, the piece still in its slot and the board unchanged. The slot alone
    // would not do, since a new tray can fill it again after a piece has landed.
    if (screen.model().slots[move->slot].filled() && screen.model().bits() == before.bits())
        ++totals_.misses;
    else
        ++game_.moves;
    return true;
}

bool Bot::tutorialMove(PlayScene& screen) {
    // The mode is told by the identity of the profile object, not by its contents. Both tables
    // have the same type, so the reference binds to one of them without a copy.
    const auto& steps = &screen.profile() == &ModeProfile::moveMode() ? MOVE_GUIDE : CLASSIC_GUIDE;
    const int step = screen.guideStep();
    if (step < 0 || step >= int(steps.size())) return false; // the last steps take no piece
    const GuidedStep& s = steps[std::size_t(step)];
    if (!screen.model().slots[std::size_t(s.slot)].filled()) return false; // the next board is coming
    const DragResult result = dragPiece(*counter_, PlayScreenProbe(screen), s.slot, s.row, s.column);
    // A release is not enough: the drag landed only if the tutorial has moved on to another step
    // by the time it returns.
    const bool landed = result == DragResult::Released && screen.guideStep() != step;
    if (landed) ++totals_.tutorialSteps;
    trace("tutorial step " + std::to_string(step) + ": slot " + std::to_string(s.slot) + " to " +
          std::to_string(s.row) + "," + std::to_string(s.column) + (landed ? " landed" : " did not land"));
    return true;
}

// Adds the finished game to the totals before printing, so the first game is numbered 1. The
// caller makes sure it runs once per game.
void Bot::endGame(PlayScene& screen) {
    (void)screen;
    game_.over = true;
    ++totals_.games;
    totals_.moves += game_.moves;
    totals_.revives += game_.revives;
    totals_.scoreSum += game_.score;
    totals_.bestScore = std::max(totals_.bestScore, game_.score);
    const double wall = wallSeconds() - game_.wallStart;
    char line[256];
    std::snprintf(
        line, sizeof line, "game %ld (%s): %ld moves, score %d, %d revive%s, %.1f s game time, %.2f s wall",
        totals_.games, config_.moveMode ? "move" : "classic", game_.moves, game_.score, game_.revives,
        game_.revives == 1 ? "" : "s", double(frames_ - game_.startFrame) / FRAMES_PER_SECOND, wall);
    out_ << line << std::endl;
}

void Bot::startGame() {
    // The reset must come before the two time stamps, which it would otherwise wipe out.
    game_ = Game{};
    lastPlayState_ = 0; // a new game's first play is no revive
    game_.wallStart = wallSeconds();
    game_.startFrame = frames_;
}

std::uint64_t Bot::fingerprint() const {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    pf::Scene* scene = pf::Director::instance().runningScene();
    h = mix(h, reinterpret_cast<std::uintptr_t>(scene));
    // Only the kind of ad goes in, not its seconds left, so a running countdown does not count as
    // change.
    h = mix(h, std::hash<std::string>{}(host_.adShowing()));
    // Games and moves in one number: 2 games and 5 moves give 2000011. Each move that lands
    // changes it, even if the board ends up looking the same.
    h = mix(h, std::uint64_t(totals_.games * 1000003 + game_.moves));
    if (auto* play = dynamic_cast<PlayScene*>(scene)) {
        const rules::PlayModel& m = play->model();
        h = mix(h, m.bits());
        for (const rules::SlotModel& s : m.slots)
            h = mix(h, std::uint64_t(s.shapeId) + 1);
        h = mix(h, std::uint64_t(play->score()));
        // Not the turn's phase or the held piece: a drag that never lands must not look like progress.
        h = mix(h, std::uint64_t(play->playState()));
        for (const auto& row : m.cells)
            for (int code : row)
                h = mix(h, std::uint64_t(code));
        // Paused adds 0 or 1 and steps lie 7 apart, so the two cannot be confused: step 2 gives 14
        // when running and 15 when paused.
        h = mix(h, std::uint64_t(play->guideStep()) * 7 + std::uint64_t(play->paused()));
        for (const ui::Panel* p : {&play->gameEnd().offer(), &play->gameEnd().results(),
                                   &play->settings().panel(), &play->gameEnd().rating()})
            h = mix(h, visible(p->node));
    }
    return h;
}

// Used for the message of a stuck bot, so it copes with there being no scene at all and adds the
// play screen's details only when one is running.
std::string Bot::describe() const {
    std::ostringstream s;
    pf::Scene* scene = pf::Director::instance().runningScene();
    s << "scene " << (scene ? scene->className() : std::string("none"));
    if (!host_.adShowing().empty()) s << ", the " << host_.adShowing() << " ad showing";
    if (auto* play = dynamic_cast<PlayScene*>(scene)) {
        s << ", playState " << play->playState() << ", turn phase " << int(play->turnPhase()) << ", score "
          << play->score() << ", tutorial " << (play->noviceGuide() ? "on" : "off") << " (step "
          << play->guideStep() << ")" << (play->paused() ? ", paused" : "") << ", tray";
        for (const rules::SlotModel& slot : play->model().slots)
            s << ' ' << slot.shapeId;
        s << ", popups:";
        const std::pair<const char*, const ui::Panel*> panels[] = {{"continue", &play->gameEnd().offer()},
                                                                   {"result", &play->gameEnd().results()},
                                                                   {"settings", &play->settings().panel()},
                                                                   {"rating", &play->gameEnd().rating()}};
        for (const auto& [name, panel] : panels)
            if (visible(panel->node)) s << ' ' << name;
    }
    return s.str();
}

// ---- the journal -------------------------------------------------------------------------------

BotJournal::BotJournal(const std::string& path, bool moveMode) {
    // Appends, so lines from an earlier run stay in the file and the "mode" line marks where each
    // run begins. If the open fails, fd_ stays negative, isOpen() is false and no hook is
    // installed.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        pf::Log::error("bot: cannot open the journal " + path);
        return;
    }
    line(std::string("mode ") + (moveMode ? "move" : "classic"));
    // The game logs each saved game just before it writes it: "saved game: 412 bytes, <hash>".
    pf::Log::setSink([this](std::string_view text) {
        static constexpr std::string_view prefix = "saved game: ";
        if (text.substr(0, prefix.size()) != prefix) return;
        const std::string_view rest = text.substr(prefix.size());
        // For "412 bytes, ab12" digits is 3 and the eight characters from there are " bytes, ", so
        // the line is "save 412 bytes, ab12". The npos test must come before substr, which throws
        // for a position past the end.
        const std::size_t digits = rest.find_first_not_of("0123456789");
        if (digits > 0 && digits != std::string_view::npos && rest.substr(digits, 8) == " bytes, ")
            line("save " + std::string(rest));
    });
    pf::KeyValueStore::setWriteObserver([this](const std::string& key, int value, bool isBool) {
        // The flag decides the spelling: a value of 1 is written "true" for a boolean key and "1"
        // for an integer one.
        line("key " + key + " " + (isBool ? (value ? "true" : "false") : std::to_string(value)));
    });
}

BotJournal::~BotJournal() {
    if (fd_ < 0) return;
    // The hooks come off before the file is closed, so no late log line or key write can reach a
    // closed descriptor. A journal that never opened returns earlier and leaves the hooks as they
    // are.
    pf::Log::setSink({});
    pf::KeyValueStore::setWriteObserver({});
    ::close(fd_);
}

// One write per line: a kill leaves whole lines (and at most a cut last one).
void BotJournal::line(const std::string& text) const {
    // The newline is joined on first so that text and line end go out together. The loop carries
    // on after a short write: 10 of 25 bytes written leaves 15 for the next round.
    const std::string whole = text + "\n";
    for (std::size_t done = 0; done < whole.size();) {
        const ssize_t n = ::write(fd_, whole.data() + done, whole.size() - done);
        if (n <= 0) return;
        done += std::size_t(n);
    }
}

} // namespace desktop
