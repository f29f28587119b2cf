#pragma once
// The SDL2 drawing back end: textures through SDL2_image, text through SDL2_ttf, and quads through
// SDL_RenderGeometry (full affine corners, per-vertex colour and alpha). Quads that share a texture
// are batched into one geometry call until the texture changes or the frame ends.
//
// Two ways to get one: on a window (the accelerated renderer, OpenGL where there is a display) and
// offscreen (SDL's software renderer on a surface, always the same one, so the same run gives the
// same picture; what screenshots in tests use).

#include "platform/backend/sdl/sdl_fonts.hpp"
#include "platform/base/picture_check.hpp"
#include "platform/scene/render.hpp"

#include <SDL.h>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pf {

// A texture living in an SDL renderer. `width` and `height` are in the units quads address it in;
// the SDL texture may hold more pixels (text rendered sharper for a magnified view).
class SdlTexture;

// Every live texture of one renderer, while the renderer lives: what a device reset makes again.
struct SdlTextureSet {
    std::unordered_set<SdlTexture*> live;
};

class SdlTexture final : public Texture {
public:
    SdlTexture(SDL_Texture* texture, const std::shared_ptr<SdlTextureSet>& renderer);
    ~SdlTexture() override;
    SdlTexture(const SdlTexture&) = delete;
    SdlTexture& operator=(const SdlTexture&) = delete;
    SDL_Texture* sdl() const { return texture_; }
    // Made by the renderer whose liveness token this is.
    bool belongsTo(const std::shared_ptr<SdlTextureSet>& alive) const;
    bool resident() const override { return texture_ != nullptr; }

private:
    friend class SdlRenderer;
    SDL_Texture* texture_;
    std::string source_; // the picture file its pixels are decoded from again; "" for none
    PictureSize pixels_; // the picture's own size, which a decode again must give
    // How a texture without a source file is made again after a device reset: a text is rendered
    // again at the scale it had; pixels the program made are kept.
    struct TextRecipe {
        std::string utf8;
        TextStyle style;
        float scale = 1;
    };
    std::optional<TextRecipe> text_;
    std::shared_ptr<SDL_Surface> kept_;
    // Expires when the renderer is destroyed; SDL has then freed the texture already.
    std::weak_ptr<SdlTextureSet> rendererAlive_;
};

class SdlRenderer final : public RenderBackend {
public:
    // Takes ownership of `renderer` and of `target` (the surface a software renderer draws on).
    explicit SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target = nullptr);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    // SDL's software renderer on a surface of `pixels`; null (and `error`) when SDL cannot make one.
    static std::shared_ptr<SdlRenderer> createOffscreen(Size pixels, std::string& error);
    // The window's accelerated renderer (OpenGL first), with vsync.
    static std::shared_ptr<SdlRenderer> createForWindow(SDL_Window* window, std::string& error);

    TexturePtr loadTexture(const std::string& fullPath) override;
    TexturePtr loadTextureDeferred(const std::string& fullPath) override;
    void decodeAhead(const std::vector<std::string>& fullPaths) override;
    void dropDecodedAhead() override;
    bool releasePixels(Texture& texture) override;
    bool restorePixels(Texture& texture) override;
    TexturePtr renderText(const std::string& utf8, const TextStyle& style) override;
    Size measureText(const std::string& utf8, const TextStyle& style) override;
    // Destroys SDL's renderer and makes a new one on the same window (or surface), then every
    // live texture again: pictures from their files, texts rendered again, made pixels from the
    // copy kept of them. Textures whose pixels were dropped stay dropped.
    bool resetDevice() override;
    void beginFrame(Color4B clear) override;
    void drawQuad(const Quad& quad) override;
    void endFrame() override;

    // A texture from pixels the program made itself (the demo's pictures, tests).
    TexturePtr createTexture(SDL_Surface* surface, const std::string& name);
    // Writes the frame drawn last as PNG (RGBA). Call after endFrame() and before present().
    bool saveScreenshot(const std::string& path, std::string& error);
    void present();

    Size outputSize() const;
    SDL_Renderer* sdl() const { return renderer_; }
    std::string driverName() const;
    std::size_t lastFrameQuads() const { return lastFrameQuads_; }
    std::size_t lastFrameBatches() const { return lastFrameBatches_; }
    // Seconds the last frame spent in SDL's drawing calls (from beginFrame to endFrame): what of a
    // frame's draw is the renderer's and not the scene walk's.
    double lastFrameSdlSeconds() const { return lastFrameSdlSeconds_; }
    SdlFonts& fonts() { return fonts_; }

    static constexpr int MAX_PIECES_PER_SIDE = 16;

private:
    // A new SDL renderer on `window`: OpenGL first, else whatever SDL has.
    static SDL_Renderer* createSdlRenderer(SDL_Window* window, std::string& error);
    void adoptSdlRenderer(SDL_Renderer* renderer);
    // The surface of a text, at `scale` pixels a point.
    SDL_Surface* renderTextSurface(const std::string& utf8, const TextStyle& style, float scale);
    // `drawn`, when given, receives the size the picture asks to be drawn at.
    SDL_Surface* decodePicture(const std::string& fullPath, PictureSize* drawn = nullptr);
    SDL_Texture* textureOf(SDL_Surface* surface, const std::string& name);
    SdlTexture* ownTexture(Texture& texture) const;
    TexturePtr adopt(SDL_Texture* texture, const SDL_Surface* surface, const std::string& name);
    TexturePtr makeTexture(SDL_Surface* surface, const std::string& name);
    Uint32 textureFormatFor(const SDL_Surface* surface) const;
    struct Corners {
        Vec2 at[4]; // pixels, in the order of Quad::corners
    };
    struct UvRect {
        float u0, v0, u1, v1; // v0 is the top
    };
    // `mayCopy`: the renderer may draw it as an upright rectangle copy when it is one.
    void addQuad(const Corners& px, const UvRect& uv, SDL_Color color, bool mayCopy);
    int piecesPerSide(const Corners& px) const;
    static bool uprightRect(const Corners& px, SDL_FRect& out);
    bool copyUpright(const Corners& px, const UvRect& uv, SDL_Color color);
    bool fillUpright(const Corners& px, SDL_Color color);
    bool clearsScreen(const Quad& quad);
    void flush();
    void payClear();
    // An opaque rectangle about to be drawn: over the whole frame, the frame needs no clear.
    void forgiveClearUnder(const SDL_FRect& opaque);
    // Text is rendered at the view's magnification (never below 1), so labels stay sharp.
    float textScale() const;

    SDL_Renderer* renderer_;
    SDL_Surface* target_;
    bool software_ = false;
    std::optional<Color4B> clearOwed_; // the frame's clear, until something is drawn over it
    std::shared_ptr<SdlTextureSet> alive_ = std::make_shared<SdlTextureSet>();
    SdlFonts fonts_;
    struct Decoded {
        SDL_Surface* surface = nullptr;
        PictureSize drawn;
        std::string error;
    };
    static Decoded decodeBytes(const std::string& bytes);
    std::unordered_map<std::string, std::future<Decoded>> ahead_; // by full path

    const Texture* batchTexture_ = nullptr;
    const SdlTexture* batchSdl_ = nullptr; // batchTexture_ when it is ours and alive
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::size_t quads_ = 0, batches_ = 0;
    std::size_t lastFrameQuads_ = 0, lastFrameBatches_ = 0;
    double sdlSeconds_ = 0, lastFrameSdlSeconds_ = 0;
};

} // namespace pf
