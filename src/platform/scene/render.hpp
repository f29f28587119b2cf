#pragma once
// What a drawing back end provides: textures from files, text rendered to textures, and textured
// quads with per-vertex colour. Nodes call it only while drawing; drawing never changes game state.

#include "platform/base/geometry.hpp"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pf {

struct Texture {
    int width = 0;
    int height = 0;
    std::string path;
    virtual ~Texture() = default;
    // False while its pixels are dropped; they are decoded again when it is next drawn or restored.
    virtual bool resident() const { return true; }
};
using TexturePtr = std::shared_ptr<Texture>;

enum class TextAlign { Left, Center, Right };

struct TextStyle {
    std::string font; // TTF resource name; empty for the default font
    float size = 24;
    Color3B color = Color3B::white();
    Color3B outlineColor = Color3B::black();
    int outline = 0;                     // outline width in points, 0 for none
    TextAlign align = TextAlign::Center; // of each line within the widest, when there are several
};

// A text's size guessed from its length where no font measures it: each glyph 0.6 of the font
// size wide, one line 1.2 of it high.
inline constexpr float GUESS_GLYPH_WIDTH_EM = 0.6f;
inline constexpr float GUESS_LINE_HEIGHT_EM = 1.2f;
inline Size guessTextSize(std::size_t glyphs, float fontSize) {
    return {fontSize * GUESS_GLYPH_WIDTH_EM * static_cast<float>(glyphs), fontSize * GUESS_LINE_HEIGHT_EM};
}

// A textured quad: `corners` are bottom-left, bottom-right, top-right, top-left in world space;
// `source` is in texture pixels with its origin at the texture's top-left.
struct Quad {
    const Texture* texture = nullptr; // null: a filled rectangle in `color`
    Rect source;
    Vec2 corners[4];
    Color4B color;
};

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Null when the file cannot be read or decoded.
    virtual TexturePtr loadTexture(const std::string& fullPath) = 0;
    // A texture that knows its size (from the file's header) and decodes its pixels only when it is
    // first drawn or restored; null when the file is not a whole picture. A back end that holds no
    // pixels loads it as usual.
    virtual TexturePtr loadTextureDeferred(const std::string& fullPath) { return loadTexture(fullPath); }
    // Starts decoding these pictures side by side, for loadTexture to pick up; what is not picked
    // up by dropDecodedAhead() is freed there. A back end without threads decodes as it loads.
    virtual void decodeAhead(const std::vector<std::string>& /*fullPaths*/) {}
    virtual void dropDecodedAhead() {}
    // Drops a texture's pixels, keeping its size and every reference to it; false when it cannot be
    // decoded again (made from pixels in memory, or by another back end).
    virtual bool releasePixels(Texture& /*texture*/) { return false; }
    // Decodes a dropped texture's pixels again; true when it is resident afterwards.
    virtual bool restorePixels(Texture& texture) { return texture.resident(); }
    // A texture holding the text; null for an empty text or a missing font.
    virtual TexturePtr renderText(const std::string& utf8, const TextStyle& style) = 0;
    virtual Size measureText(const std::string& utf8, const TextStyle& style) = 0;
    // The drawing device was lost and is back (a browser's WebGL context, a phone's GL context):
    // the device is made again and every live texture with it, each object staying the one its
    // holders have. False when that failed and drawing cannot go on.
    virtual bool resetDevice() { return true; }

    virtual void beginFrame(Color4B clear) = 0;
    virtual void drawQuad(const Quad& quad) = 0;
    virtual void endFrame() = 0;
};

} // namespace pf
