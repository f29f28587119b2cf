// What the page calls in the game (web/host.js): the state dump for tests, the save on pagehide.

#include "board/play_scene.hpp"
#include "desktop/state_dump.hpp"

#include <emscripten.h>
#include <string>

extern "C" {

// The same JSON as a scripted run's `dump` (without the desktop host's part); the text lives until
// the next call.
EMSCRIPTEN_KEEPALIVE const char* bg_state_dump() {
    static std::string text;
    text = desktop::stateDump({});
    return text.c_str();
}

// The tab is going away: the running game is saved now, and the page syncs it to IndexedDB.
EMSCRIPTEN_KEEPALIVE void bg_page_hide() {
    PlayScene::savePendingGameOfRunningScene();
}

} // extern "C"
