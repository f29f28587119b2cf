// A test's eyes and finger inside a variant of libgame.so (the shipped library has none of this):
// a stand-in for the phone's Java host (the world outside: every advertisement ready, nothing
// else answered), and each frame it notes the screen showing, and it plays as a player's finger would,
// through touch events pushed into SDL's queue for the entry to read: the home screen's classic button, then
// a tray piece dragged onto the board where it fits. Then it asks SDL to quit, which ends the entry.
//
//   blockgame_probe_start()   before SDL_main: watch and play from the first frame
//   blockgame_probe_report()  after it: one line a step ("scene HomeScene", "placed 4 of 4")

#include "board/keys.hpp"
#include "board/mode_profile.hpp"
#include "board/piece_fit.hpp"
#include "board/play_scene.hpp"
#include "board/rules/bitboard.hpp"
#include "board/script_probe.hpp"
#include "platform/base/host_calls.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/find_node.hpp"

#include <SDL.h>
#include <optional>
#include <string>

namespace {

constexpr int HOME_SETTLE_FRAMES = 120; // the home screen's buttons have flown in
constexpr int PLAY_SETTLE_FRAMES = 72;  // the tray has been dealt
constexpr int DRAG_FRAMES = 12;         // frames of travel to the cell
constexpr int SETTLE_FRAMES = 8;        // and at most this many to correct the aim
constexpr int LAND_FRAMES = 60;         // the drop, its save 0.15 s later, the game-over test
constexpr int GIVE_UP_FRAMES = 60 * 60; // a minute of game time
constexpr float AIM_TOLERANCE = 0.5f;   // world units
constexpr SDL_FingerID FINGER = 7;

enum class Phase { Home, Play, Drag, Land, Done };

struct Probe {
    Phase phase = Phase::Home;
    std::string report;
    const pf::Node* scene = nullptr;
    int sceneFrames = 0;
    int frames = 0;
    int dragFrames = 0;
    int row = 0, column = 0, cellsBefore = 0, pieceCells = 0;
    pf::Vec2 finger;
};

Probe& probe() {
    static Probe p;
    return p;
}

// The Java host's answers as a phone with its advertisements loaded gives them.
class StandInHost final : public pf::HostCalls {
public:
    pf::HostValue callStatic(const std::string& /*classPath*/, const std::string& method,
                             const std::string& signature,
                             const std::vector<pf::HostValue>& /*args*/) override {
        if (method == "isAdReady") return true;
        return pf::emptyResultFor(signature);
    }
};

void note(const std::string& line) {
    probe().report += line + "\n";
}

void touch(Uint32 type, pf::Vec2 world) {
    const pf::Director& director = pf::Director::instance();
    const pf::Vec2 pixel = director.worldToPixel(world);
    SDL_Event event{};
    event.type = type;
    event.tfinger.touchId = 1;
    event.tfinger.fingerId = FINGER;
    event.tfinger.x = pixel.x / director.frameSize().width;
    event.tfinger.y = pixel.y / director.frameSize().height;
    event.tfinger.pressure = 1;
    SDL_PushEvent(&event);
}

void finish(const std::string& line) {
    note(line);
    probe().phase = Phase::Done;
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

int boardCells(const PlayScene& screen) {
    int n = 0;
    for (const auto& row : screen.model().cells)
        for (int code : row)
            n += code != rules::kEmptyCell;
    return n;
}

int cellsOf(const Block& piece) {
    int n = 0;
    for (const auto& row : piece.cells)
        for (const UBlock* cell : row)
            n += cell != nullptr;
    return n;
}

void tapClassic(pf::Scene& home) {
    // A first game would be the tutorial, which places where it says; the probe plays a game proper.
    keys::set(ModeProfile::classic().keys.finishGuide, true);
    pf::Node* button = pf::findNode(&home, "btn_classic", true);
    if (!button) return finish("no classic button on the home screen");
    const pf::Rect box = button->worldBoundingBox();
    touch(SDL_FINGERDOWN, {box.midX(), box.midY()});
    touch(SDL_FINGERUP, {box.midX(), box.midY()});
    probe().phase = Phase::Play;
}

// The first tray piece and board cell where it fits; the finger goes down on its slot.
void pickUp(PlayScene& screen) {
    Probe& p = probe();
    for (int slot = 0; slot < rules::kTraySlots; ++slot) {
        const Block* piece = screen.trayBlocks()[std::size_t(slot)];
        if (!piece) continue;
        for (int row = 0; row < rules::kBoardSize; ++row)
            for (int column = 0; column < rules::kBoardSize; ++column) {
                if (!piece_fit::atCell(screen.model().bits(), piece, row, column)) continue;
                // A drop that completes a line clears it, and the board would not show the piece's
                // cells (a second run's piece beside the first run's in the same row does).
                rules::Bitboard mask = 0;
                rules::placementMask(piece->shapeBits(), rules::anchorForOrigin(row, column), mask);
                if (rules::completeLines(screen.model().bits() | mask).count() > 0) continue;
                const auto from = PlayScreenProbe(screen).slotWorldPosition(slot);
                if (!from) continue;
                p.row = row;
                p.column = column;
                p.cellsBefore = boardCells(screen);
                p.pieceCells = cellsOf(*piece);
                p.finger = *from;
                note("board " + std::to_string(p.cellsBefore) + ", drag slot " + std::to_string(slot) +
                     " to " + std::to_string(row) + " " + std::to_string(column));
                touch(SDL_FINGERDOWN, p.finger);
                p.phase = Phase::Drag;
                p.dragFrames = 0;
                return;
            }
    }
    finish("no tray piece fits the board");
}

// Steers the finger until the held piece's origin is over the chosen cell, then lets go.
void steer(PlayScene& screen) {
    Probe& p = probe();
    const auto origin = PlayScreenProbe(screen).draggedPieceOrigin();
    const auto cell = PlayScreenProbe(screen).cellWorldPosition(p.row, p.column);
    if (!origin || !cell) return finish("the touch picked no piece up");
    const int step = p.dragFrames++;
    const bool aimed = (*cell - *origin).length() <= AIM_TOLERANCE;
    if (step >= DRAG_FRAMES + SETTLE_FRAMES || (step >= DRAG_FRAMES && aimed)) {
        touch(SDL_FINGERUP, p.finger);
        p.phase = Phase::Land;
        p.sceneFrames = 0;
        return;
    }
    const pf::Vec2 target = p.finger + (*cell - *origin);
    p.finger =
        step < DRAG_FRAMES ? p.finger + (target - p.finger) * (1.0f / float(DRAG_FRAMES - step)) : target;
    touch(SDL_FINGERMOTION, p.finger);
}

void onFrame() {
    Probe& p = probe();
    if (p.phase == Phase::Done) return;
    // Touches pushed last frame are read at the start of the next loop: wait until they are.
    if (SDL_HasEvents(SDL_FINGERDOWN, SDL_FINGERMOTION)) return;
    ++p.frames;
    pf::Scene* running = pf::Director::instance().runningScene();
    if (!running) return;
    if (running != p.scene) {
        p.scene = running;
        p.sceneFrames = 0;
        note("scene " + running->className());
    }
    ++p.sceneFrames;
    if (p.frames > GIVE_UP_FRAMES) return finish("gave up on a screen: " + running->className());
    auto* screen = dynamic_cast<PlayScene*>(running);
    switch (p.phase) {
    case Phase::Home:
        if (running->className() == "HomeScene" && p.sceneFrames >= HOME_SETTLE_FRAMES) tapClassic(*running);
        break;
    case Phase::Play:
        if (screen && p.sceneFrames >= PLAY_SETTLE_FRAMES) pickUp(*screen);
        break;
    case Phase::Drag:
        if (screen) steer(*screen);
        break;
    case Phase::Land:
        if (screen && p.sceneFrames >= LAND_FRAMES)
            finish("placed " + std::to_string(boardCells(*screen) - p.cellsBefore) + " of " +
                   std::to_string(p.pieceCells));
        break;
    case Phase::Done:
        break;
    }
}

} // namespace

extern "C" __attribute__((visibility("default"))) void blockgame_probe_start() {
    probe() = Probe{};
    pf::HostCalls::install(std::make_shared<StandInHost>());
    // The overlay lives across screens, and its timers run every frame of the director.
    pf::Director::instance().overlay().schedule([](float) { onFrame(); }, 0, "phone probe");
}

extern "C" __attribute__((visibility("default"))) const char* blockgame_probe_report() {
    return probe().report.c_str();
}
