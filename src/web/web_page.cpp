#include "web/web_page.hpp"

#include "platform/backend/sdl/sdl_system.hpp"
#include "platform/base/log.hpp"

#include <emscripten.h>

// The page's side of these lives in web/host.js (Module.page).
// JavaScript inside: clang-format would split its === operators.
// clang-format off
EM_JS(double, bg_page_number, (const char* name, double fallback), {
    const v = new URLSearchParams(location.search).get(UTF8ToString(name));
    const n = v === null || v === "" ? NaN : Number(v);
    return Number.isInteger(n) && n >= 0 ? n : fallback;
});
EM_JS(void, bg_page_problem, (const char* text), { Module.page.problem(UTF8ToString(text)); });
EM_JS(int, bg_page_open, (const char* url), { return Module.page.open(UTF8ToString(url)) ? 1 : 0; });
EM_JS(void, bg_page_ready, (), { Module.page.ready(); });
EM_JS(void, bg_page_frame, (double ms), { Module.page.frame(ms); });
EM_JS(int, bg_page_context_lost, (), { return Module.page.contextLost ? 1 : 0; });
EM_JS(int, bg_page_rest_arrived, (), { return Module.page.restArrived ? 1 : 0; });
// clang-format on

namespace web {

long pageNumber(const char* name, long fallback) {
    return long(bg_page_number(name, double(fallback)));
}

void showProblem(const std::string& text) {
    pf::Log::error(text);
    bg_page_problem(text.c_str());
}

bool openInNewTab(const std::string& url) {
    return pf::isWebAddress(url) && bg_page_open(url.c_str()) != 0;
}

void pageReady() {
    bg_page_ready();
}

void frameDrawn(double ms) {
    bg_page_frame(ms);
}

bool contextLost() {
    return bg_page_context_lost() != 0;
}

bool restArrived() {
    return bg_page_rest_arrived() != 0;
}

} // namespace web
