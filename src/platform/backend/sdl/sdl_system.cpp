/*
 * Hands web addresses and clipboard text to SDL and turns a failure into a log line and a false
 * result. An address goes through isWebAddress before SDL sees it.
 */
#include "platform/backend/sdl/sdl_system.hpp"

#include "platform/base/log.hpp"

#include <SDL.h>
#include <algorithm>
#include <cctype>

namespace pf {

bool isWebAddress(const std::string& url) {
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const bool web = lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0;
    // Control characters (a newline, a NUL) have no place in an address handed to the system.
    return web && std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

bool sdlOpenUrl(const std::string& url) {
    if (!isWebAddress(url)) {
        Log::error("not opening " + url + ": only http and https addresses are opened");
        return false;
    }
    if (SDL_OpenURL(url.c_str()) != 0) {
        Log::error("cannot open " + url + ": " + SDL_GetError());
        return false;
    }
    return true;
}

bool sdlSetClipboard(const std::string& text) {
    if (SDL_SetClipboardText(text.c_str()) != 0) {
        Log::error(std::string("cannot set the clipboard: ") + SDL_GetError());
        return false;
    }
    return true;
}

} // namespace pf
