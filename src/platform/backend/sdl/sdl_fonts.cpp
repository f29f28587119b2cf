#include "platform/backend/sdl/sdl_fonts.hpp"

#include "platform/base/files.hpp"
#include "platform/base/log.hpp"

#include <filesystem>

namespace pf {

SdlFonts::SdlFonts() {
    ttfReady_ = TTF_Init() == 0;
    if (!ttfReady_) Log::error(std::string("TTF_Init failed: ") + TTF_GetError());
}

SdlFonts::~SdlFonts() {
    closeAll();
    if (ttfReady_) TTF_Quit();
}

void SdlFonts::closeAll() {
    for (auto& [key, font] : open_)
        TTF_CloseFont(font);
    open_.clear();
    resolved_.clear();
}

std::string SdlFonts::resolve(const std::string& name) {
    if (auto it = resolved_.find(name); it != resolved_.end()) return it->second;
    const std::string wanted = name.empty() ? DEFAULT_FONT : name;
    std::string path = Files::instance().fullPath(wanted);
    if (path.empty()) {
        if (wanted != DEFAULT_FONT) path = Files::instance().fullPath(DEFAULT_FONT);
        std::error_code ec;
        // Only when the resources lack even our own text font: a wrong resource folder shows.
        if (path.empty() && std::filesystem::is_regular_file(SYSTEM_FALLBACK, ec)) path = SYSTEM_FALLBACK;
        Log::error("font " + wanted + " not found; using " + (path.empty() ? "none" : path));
    }
    resolved_[name] = path;
    return path;
}

TTF_Font* SdlFonts::get(const std::string& name, int pixelSize) {
    if (!ttfReady_ || pixelSize <= 0) return nullptr;
    const std::string path = resolve(name);
    if (path.empty()) return nullptr;
    auto key = std::make_pair(path, pixelSize);
    if (auto it = open_.find(key); it != open_.end()) return it->second;
    TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
    if (!font) {
        Log::error("cannot open font " + path + ": " + TTF_GetError());
        return nullptr;
    }
    open_[key] = font;
    return font;
}

} // namespace pf
