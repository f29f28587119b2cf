#pragma once
// What the game asks of the page it runs in (web/index.html, web/host.js): the address's query,
// a message in place of the canvas, new tabs, the storage sync, the WebGL context's loss.

#include <string>

namespace web {

// The writable directory: IndexedDB underneath (IDBFS), loaded before main() runs.
inline constexpr const char* WRITABLE_DIR = "/data/";

// A number from the page address's query (`?seed=7`), else `fallback`.
long pageNumber(const char* name, long fallback);
// Shows `text` over the page instead of the game, and says it in the console.
void showProblem(const std::string& text);
// window.open in a new tab, http(s) only; false when refused.
bool openInNewTab(const std::string& url);
// The game runs: the page drops its loading bar.
void pageReady();
// After each drawn frame, with what it took (step and draw, in ms): what was written this frame
// goes to IndexedDB.
void frameDrawn(double ms);

// A lost WebGL context: nothing is drawn until the browser gives it back and the renderer is made
// again on it (bg_context_restored, from web/host.js).
bool contextLost();

// The page fetches the loading screen's own files before the game starts and the rest once the
// loading screen is drawing: true when the rest is in the file system.
bool restArrived();

} // namespace web
