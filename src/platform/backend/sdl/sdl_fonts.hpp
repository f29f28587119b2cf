#pragma once
// TTF fonts by resource name and pixel size, opened once and kept until shutdown. A name that is
// not found falls back to the game's default text font, then to the system's DejaVu Sans, so a
// label always shows something.

#include <SDL_ttf.h>
#include <map>
#include <string>
#include <utility>

namespace pf {

class SdlFonts {
public:
    static constexpr const char* DEFAULT_FONT = "res/fonts/text.ttf";
    static constexpr const char* SYSTEM_FALLBACK = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    SdlFonts();
    ~SdlFonts();
    SdlFonts(const SdlFonts&) = delete;
    SdlFonts& operator=(const SdlFonts&) = delete;

    // The file a font name resolves to ("" for the default font); "" when even the fallback is gone.
    std::string resolve(const std::string& name);
    // The font at `pixelSize`, null when no font file can be opened.
    TTF_Font* get(const std::string& name, int pixelSize);
    void closeAll();

private:
    std::map<std::pair<std::string, int>, TTF_Font*> open_;
    std::map<std::string, std::string> resolved_; // name -> file, looked up once
    bool ttfReady_ = false;
};

} // namespace pf
