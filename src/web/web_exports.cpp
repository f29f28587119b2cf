// What the page calls in the game (web/host.js): the save on pagehide, the renderer made again
// after a lost WebGL context, and for the page's tests
// the state dump and where things are on the canvas.

#include "board/keys.hpp"
#include "board/mode_profile.hpp"
#include "board/play_scene.hpp"
#include "board/script_probe.hpp"
#include "desktop/finger.hpp"
#include "desktop/state_dump.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/node.hpp"

#include <emscripten.h>
#include <optional>
#include <string>

namespace {

std::string lastText;

const char* keep(std::string text) {
    lastText = std::move(text);
    return lastText.c_str();
}

// A world position as canvas pixels from the top-left, as JSON.
const char* pixelJson(std::optional<pf::Vec2> world) {
    if (!world) return keep("null");
    const pf::Director& director = pf::Director::instance();
    const pf::Vec2 p = director.worldToPixel(*world);
    return keep("{\"x\":" + std::to_string(p.x) + ",\"y\":" + std::to_string(p.y) + "}");
}

} // namespace

extern "C" {

// The same JSON as a scripted run's `dump` (without the desktop host's part); the text lives until
// the next call.
EMSCRIPTEN_KEEPALIVE const char* bg_state_dump() {
    return keep(desktop::stateDump({}));
}

// Where on the canvas (pixels from its top-left) a test's finger goes: "slot" N, "cell" R C,
// "dragged" (the held piece's origin), "node" NAME (the centre of the first visible one). null
// when there is no such thing.
EMSCRIPTEN_KEEPALIVE const char* bg_probe(const char* kind, const char* name, int a, int b) {
    const std::string what = kind ? kind : "";
    const std::optional<PlayScreenProbe> probe = PlayScreenProbe::ofRunningScene();
    if (what == "slot") return pixelJson(probe ? probe->slotWorldPosition(a) : std::nullopt);
    if (what == "cell") return pixelJson(probe ? probe->cellWorldPosition(a, b) : std::nullopt);
    if (what == "dragged") return pixelJson(probe ? probe->draggedPieceOrigin() : std::nullopt);
    if (what == "node") {
        pf::Node* node = desktop::visibleNamedNode(name ? name : "");
        if (!node) return pixelJson(std::nullopt);
        const pf::Rect box = node->worldBoundingBox();
        return pixelJson(pf::Vec2{box.midX(), box.midY()});
    }
    return pixelJson(std::nullopt);
}

// Both tutorials stored as finished, as `--skip-tutorial` does for a desktop run.
EMSCRIPTEN_KEEPALIVE void bg_skip_tutorials() {
    for (const ModeProfile* mode : {&ModeProfile::classic(), &ModeProfile::moveMode()})
        keys::set(mode->keys.finishGuide, true);
}

// The WebGL context is back after a loss: the renderer and every live texture are made again on
// the same canvas; 0 when that failed (the page then loads itself again).
EMSCRIPTEN_KEEPALIVE int bg_context_restored() {
    return pf::Director::instance().renderer().resetDevice() ? 1 : 0;
}

// The tab is going away: the running game is saved now, and the page syncs it to IndexedDB.
EMSCRIPTEN_KEEPALIVE void bg_page_hide() {
    PlayScene::savePendingGameOfRunningScene();
}

} // extern "C"
