#include "platform/backend/null/null_renderer.hpp"

#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/base/picture_check.hpp"

#include <algorithm>
#include <cmath>

namespace pf {

bool readImageSize(const std::string& path, int& width, int& height) {
    const std::optional<std::string> bytes = Files::readPath(path);
    const std::optional<PictureSize> size = bytes ? pictureSize(*bytes) : std::nullopt;
    if (!size) return false;
    width = size->width;
    height = size->height;
    return true;
}

TexturePtr NullRenderer::loadTexture(const std::string& fullPath) {
    // The same refusals as a decoding back end, so tests see what a player's game would.
    const std::optional<std::string> bytes = Files::instance().readResource(fullPath);
    if (!bytes) return nullptr;
    if (const std::string problem = pictureProblem(*bytes); !problem.empty()) {
        Log::error("cannot load picture " + fullPath + ": " + problem);
        return nullptr;
    }
    const PictureSize size = *drawnSize(*bytes);
    auto t = std::make_shared<Texture>();
    t->width = size.width;
    t->height = size.height;
    t->path = fullPath;
    return t;
}

Size NullRenderer::measureText(const std::string& utf8, const TextStyle& style) {
    // Count code points, not bytes, so wide texts measure alike across back ends; lines at "\n".
    std::size_t widest = 0, glyphs = 0, lines = 1;
    for (unsigned char c : utf8) {
        if (c == '\n') {
            ++lines;
            glyphs = 0;
        } else if ((c & 0xC0) != 0x80) {
            widest = std::max(widest, ++glyphs);
        }
    }
    const Size line = guessTextSize(widest, style.size);
    return {line.width, line.height * static_cast<float>(lines)};
}

TexturePtr NullRenderer::renderText(const std::string& utf8, const TextStyle& style) {
    if (utf8.empty()) return nullptr;
    const Size s = measureText(utf8, style);
    auto t = std::make_shared<Texture>();
    t->width = static_cast<int>(std::lround(s.width));
    t->height = static_cast<int>(std::lround(s.height));
    return t;
}

} // namespace pf
