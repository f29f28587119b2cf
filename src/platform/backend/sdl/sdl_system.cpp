#include "platform/backend/sdl/sdl_system.hpp"

#include "platform/base/log.hpp"

#include <SDL.h>
#include <algorithm>
#include <cctype>
#include <sys/stat.h>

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

namespace {

// Whether the path is on disk at all, and if so whether it is a plain file.
bool onDisk(const std::string& path, bool& regular) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    regular = S_ISREG(st.st_mode);
    return true;
}

} // namespace

ResourceSource sdlResourceSource() {
    ResourceSource source;
    source.isFile = [](const std::string& path) {
        bool regular = false;
        if (onDisk(path, regular)) return regular;
        SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
        if (!stream) return false;
        SDL_RWclose(stream);
        return true;
    };
    source.read = [](const std::string& path) -> std::optional<std::string> {
        bool regular = true;
        if (onDisk(path, regular) && !regular) return std::nullopt;
        SDL_RWops* stream = SDL_RWFromFile(path.c_str(), "rb");
        if (!stream) return std::nullopt;
        const Sint64 size = SDL_RWsize(stream);
        std::string content;
        char buffer[16384];
        std::size_t n;
        while ((n = SDL_RWread(stream, buffer, 1, sizeof buffer)) > 0)
            content.append(buffer, n);
        SDL_RWclose(stream);
        // A read that stopped short of the stream's size failed part way.
        if (size >= 0 && Sint64(content.size()) != size) return std::nullopt;
        return content;
    };
    return source;
}

} // namespace pf
