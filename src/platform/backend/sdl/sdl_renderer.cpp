#include "platform/backend/sdl/sdl_renderer.hpp"

#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/base/picture_check.hpp"
#include "platform/scene/director.hpp"

#include <SDL_image.h>
#ifdef __EMSCRIPTEN__
#include <GLES2/gl2.h>
#endif
#include <algorithm>
#include <chrono>
#include <cmath>
#include <malloc.h>
#include <optional>
#include <system_error>
#include <vector>

namespace pf {
namespace {

SDL_Color toSdl(Color3B c, std::uint8_t a = 255) {
    return {c.r, c.g, c.b, a};
}

// One line through the plain renderer, several (split at '\n') through the wrapping one, each
// line placed as the label aligns its text (the font is shared: set on every call).
SDL_Surface* renderLines(TTF_Font* font, const std::string& text, SDL_Color color, TextAlign align) {
    if (text.find('\n') == std::string::npos) return TTF_RenderUTF8_Blended(font, text.c_str(), color);
#if SDL_TTF_VERSION_ATLEAST(2, 20, 0)
    TTF_SetFontWrappedAlign(font, align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                              : TTF_WRAPPED_ALIGN_CENTER);
#else
    (void)align;
#endif
    return TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), color, 0);
}

// The fill drawn over an outline of `outline` pixels in `outlineColor`.
SDL_Surface* renderStyled(TTF_Font* font, const std::string& text, const TextStyle& style, int outline) {
    TTF_SetFontOutline(font, 0);
    SDL_Surface* fill = renderLines(font, text, toSdl(style.color), style.align);
    if (!fill || outline <= 0) return fill;
    TTF_SetFontOutline(font, outline);
    SDL_Surface* back = renderLines(font, text, toSdl(style.outlineColor), style.align);
    TTF_SetFontOutline(font, 0);
    if (!back) return fill;
    SDL_SetSurfaceBlendMode(fill, SDL_BLENDMODE_BLEND);
    SDL_Rect at{outline, outline, fill->w, fill->h};
    SDL_BlitSurface(fill, nullptr, back, &at);
    SDL_FreeSurface(fill);
    return back;
}

// The PNG bytes of a surface: SDL_image's file writer does not report a failed write (a full disk
// gives a short file and success), so the picture is made in memory and written by us.
std::optional<std::string> encodePng(SDL_Surface* surface) {
    SDL_RWops* out = SDL_AllocRW();
    if (!out) return std::nullopt;
    std::string bytes;
    out->hidden.unknown.data1 = &bytes;
    out->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
        static_cast<std::string*>(rw->hidden.unknown.data1)
            ->append(static_cast<const char*>(data), size * count);
        return count;
    };
    out->close = [](SDL_RWops* rw) {
        SDL_FreeRW(rw);
        return 0;
    };
    if (IMG_SavePNG_RW(surface, out, 1) != 0) return std::nullopt;
    return bytes;
}

} // namespace

// ---- textures --------------------------------------------------------------------------------

SdlTexture::SdlTexture(SDL_Texture* texture, const std::shared_ptr<SdlTextureSet>& renderer)
    : texture_(texture), rendererAlive_(renderer) {
    renderer->live.insert(this);
}

SdlTexture::~SdlTexture() {
    const std::shared_ptr<SdlTextureSet> renderer = rendererAlive_.lock();
    if (!renderer) return;
    renderer->live.erase(this);
    if (texture_) SDL_DestroyTexture(texture_);
}

bool SdlTexture::belongsTo(const std::shared_ptr<SdlTextureSet>& alive) const {
    return !rendererAlive_.owner_before(alive) && !alive.owner_before(rendererAlive_);
}

// ---- creation --------------------------------------------------------------------------------

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* target) : target_(target) {
#ifdef __GLIBC__
    // Pictures are big and come and go with the screens. glibc gives a big block pages of its own,
    // but after the first is freed it raises that limit to its size and keeps the next ones in
    // the heap, where a freed picture stays resident; a fixed limit returns every one when freed.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    adoptSdlRenderer(renderer);
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

void SdlRenderer::adoptSdlRenderer(SDL_Renderer* renderer) {
    renderer_ = renderer;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
}

SdlRenderer::~SdlRenderer() {
    dropDecodedAhead();
    fonts_.closeAll();
    alive_.reset(); // textures still held elsewhere must not free what SDL frees next
    SDL_DestroyRenderer(renderer_);
    if (target_) SDL_FreeSurface(target_);
}

std::shared_ptr<SdlRenderer> SdlRenderer::createOffscreen(Size pixels, std::string& error) {
    const int w = std::max(1, static_cast<int>(std::lround(pixels.width)));
    const int h = std::max(1, static_cast<int>(std::lround(pixels.height)));
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        error = std::string("cannot create the offscreen surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        error = std::string("cannot create the software renderer: ") + SDL_GetError();
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::make_shared<SdlRenderer>(renderer, surface);
}

SDL_Renderer* SdlRenderer::createSdlRenderer(SDL_Window* window, std::string& error) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (!renderer) {
        // No OpenGL at all: whatever SDL has, down to its software renderer.
        Log::write(std::string("no OpenGL renderer (") + SDL_GetError() + "); trying the others");
        SDL_SetHint(SDL_HINT_RENDER_DRIVER, "");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_PRESENTVSYNC);
    }
    if (!renderer) error = std::string("cannot create a renderer: ") + SDL_GetError();
    return renderer;
}

std::shared_ptr<SdlRenderer> SdlRenderer::createForWindow(SDL_Window* window, std::string& error) {
    SDL_Renderer* renderer = createSdlRenderer(window, error);
    return renderer ? std::make_shared<SdlRenderer>(renderer) : nullptr;
}

bool SdlRenderer::resetDevice() {
    SDL_Window* window = SDL_RenderGetWindow(renderer_);
    std::vector<SdlTexture*> resident;
    for (SdlTexture* texture : alive_->live) {
        if (texture->texture_) resident.push_back(texture);
        texture->texture_ = nullptr; // SDL frees them with its renderer
    }
    vertices_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
    batchSdl_ = nullptr;
    clearOwed_.reset();
    SDL_DestroyRenderer(renderer_);
    std::string error;
    SDL_Renderer* fresh = window ? createSdlRenderer(window, error) : SDL_CreateSoftwareRenderer(target_);
    if (!fresh) {
        Log::error("cannot make the renderer again: " + (window ? error : std::string(SDL_GetError())));
        renderer_ = nullptr;
        return false;
    }
    adoptSdlRenderer(fresh);
    std::size_t failed = 0;
    for (SdlTexture* texture : resident) {
        if (!texture->source_.empty()) {
            restorePixels(*texture);
        } else if (texture->text_) {
            const SdlTexture::TextRecipe& text = *texture->text_;
            if (SDL_Surface* surface = renderTextSurface(text.utf8, text.style, text.scale)) {
                texture->texture_ = textureOf(surface, texture->path);
                SDL_FreeSurface(surface);
            }
        } else if (texture->kept_) {
            texture->texture_ = textureOf(texture->kept_.get(), texture->path);
        }
        if (texture->texture_)
            SDL_SetTextureBlendMode(texture->texture_, SDL_BLENDMODE_BLEND);
        else
            ++failed;
    }
    Log::printf("renderer made again: %zu textures back, %zu lost", resident.size() - failed, failed);
    return failed == 0;
}

std::string SdlRenderer::driverName() const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || !info.name) return "";
    return info.name;
}

Size SdlRenderer::outputSize() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {float(w), float(h)};
}

// ---- textures and text -----------------------------------------------------------------------

// Our texture around SDL's, blended, of the picture's size.
TexturePtr SdlRenderer::adopt(SDL_Texture* texture, const SDL_Surface* surface, const std::string& name) {
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    auto result = std::make_shared<SdlTexture>(texture, alive_);
    result->width = surface->w;
    result->height = surface->h;
    result->path = name;
    return result;
}

TexturePtr SdlRenderer::makeTexture(SDL_Surface* surface, const std::string& name) {
    if (!surface) return nullptr;
    SDL_Texture* texture = textureOf(surface, name);
    return texture ? adopt(texture, surface, name) : nullptr;
}

TexturePtr SdlRenderer::createTexture(SDL_Surface* surface, const std::string& name) {
    TexturePtr texture = makeTexture(surface, name);
    if (!texture) return nullptr;
    // The program's pixels exist nowhere else: a copy is what a device reset makes it again from.
    if (SDL_Surface* copy = SDL_DuplicateSurface(surface))
        static_cast<SdlTexture&>(*texture).kept_.reset(copy, SDL_FreeSurface);
    return texture;
}

// On a GPU every picture and every text goes in one format, bytes in GL's own order (RGBA):
// SDL links a shader program for each texture format it draws, and each link stalls the frame
// that first needs it (on WebGL the loading screen's first frame linked three). Offscreen, the
// format SDL itself would choose: the picture's own when the renderer takes it, else the
// renderer's first with alpha where the picture has alpha, and without where not.
Uint32 SdlRenderer::textureFormatFor(const SDL_Surface* surface) const {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer_, &info) != 0 || info.num_texture_formats == 0) return 0;
    const bool alpha = surface->format->Amask != 0;
    Uint32 chosen = 0;
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        const Uint32 f = info.texture_formats[i];
        if (!software_ && f == SDL_PIXELFORMAT_RGBA32) return f;
    }
    for (Uint32 i = 0; i < info.num_texture_formats; ++i) {
        const Uint32 f = info.texture_formats[i];
        if (f == surface->format->format) return f;
        if (!chosen && !SDL_ISPIXELFORMAT_FOURCC(f) && bool(SDL_ISPIXELFORMAT_ALPHA(f)) == alpha) chosen = f;
    }
    return chosen ? chosen : info.texture_formats[0];
}

// A big picture in another format than the texture's: SDL would convert all of it into a second
// copy first. Converting a band of rows at a time keeps the peak at the picture plus its texture.
SDL_Texture* SdlRenderer::textureOf(SDL_Surface* surface, const std::string& name) {
    const Uint32 format = textureFormatFor(surface);
    SDL_Texture* texture = nullptr;
    const bool banded = format && format != surface->format->format &&
                        !SDL_ISPIXELFORMAT_INDEXED(surface->format->format) && !SDL_HasColorKey(surface) &&
                        SDL_BYTESPERPIXEL(format) == 4;
    if (banded)
        texture = SDL_CreateTexture(renderer_, format, SDL_TEXTUREACCESS_STATIC, surface->w, surface->h);
    if (texture) {
        constexpr int kBandRows = 64;
        const int pitch = surface->w * 4;
        std::vector<Uint8> band(std::size_t(pitch) * kBandRows);
        bool ok = SDL_LockSurface(surface) == 0;
        for (int y = 0; ok && y < surface->h; y += kBandRows) {
            const int rows = std::min(kBandRows, surface->h - y);
            const auto* from = static_cast<const Uint8*>(surface->pixels) + std::size_t(y) * surface->pitch;
            const SDL_Rect at{0, y, surface->w, rows};
            ok = SDL_ConvertPixels(surface->w, rows, surface->format->format, from, surface->pitch, format,
                                   band.data(), pitch) == 0 &&
                 SDL_UpdateTexture(texture, &at, band.data(), pitch) == 0;
        }
        SDL_UnlockSurface(surface);
        if (!ok) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
    }
    if (!texture) texture = SDL_CreateTextureFromSurface(renderer_, surface);
    if (!texture) {
        Log::error("cannot make a texture of " + name + ": " + SDL_GetError());
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
#ifdef __EMSCRIPTEN__
    // WebGL hands its commands to the GPU process when told or when it must wait for an answer:
    // sent now, the pixels go up while the program builds the rest of the screen, instead of at
    // the first frame's shader link, which waits for everything before it.
    if (!software_) glFlush();
#endif
    return texture;
}

// Checked before decoding: a huge size in a header, or a cut-off file the decoder would pad.
SdlRenderer::Decoded SdlRenderer::decodeBytes(const std::string& bytes) {
    Decoded out;
    if (out.error = pictureProblem(bytes); !out.error.empty()) return out;
    out.drawn = *drawnSize(bytes);
    out.surface = IMG_Load_RW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1);
    if (!out.surface) out.error = IMG_GetError();
    return out;
}

SDL_Surface* SdlRenderer::decodePicture(const std::string& fullPath, PictureSize* drawn) {
    Decoded decoded;
    if (auto it = ahead_.find(fullPath); it != ahead_.end()) {
        decoded = it->second.get();
        ahead_.erase(it);
    } else {
        const std::optional<std::string> bytes = Files::instance().readResource(fullPath);
        if (!bytes) {
            Log::error("cannot read picture " + fullPath);
            return nullptr;
        }
        decoded = decodeBytes(*bytes);
    }
    if (!decoded.surface) {
        Log::error("cannot load picture " + fullPath + ": " + decoded.error);
        return nullptr;
    }
    if (drawn) *drawn = decoded.drawn;
    return decoded.surface;
}

void SdlRenderer::decodeAhead(const std::vector<std::string>& fullPaths) {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
    for (const std::string& path : fullPaths) {
        if (ahead_.count(path)) continue;
        // Read here (the files are the main thread's), decoded on a thread of its own.
        std::optional<std::string> bytes = Files::instance().readResource(path);
        if (!bytes) continue; // loadTexture says so
        try {
            ahead_[path] = std::async(std::launch::async, [b = std::move(*bytes)] { return decodeBytes(b); });
        } catch (const std::system_error&) {
            return; // no thread to be had: the rest decode as they load
        }
    }
#else
    (void)fullPaths;
#endif
}

void SdlRenderer::dropDecodedAhead() {
    for (auto& [path, pending] : ahead_)
        if (SDL_Surface* surface = pending.get().surface) SDL_FreeSurface(surface);
    ahead_.clear();
}

TexturePtr SdlRenderer::loadTexture(const std::string& fullPath) {
    PictureSize drawn;
    SDL_Surface* surface = decodePicture(fullPath, &drawn);
    if (!surface) return nullptr;
    TexturePtr texture = makeTexture(surface, fullPath);
    SDL_FreeSurface(surface);
    if (texture) {
        auto& own = static_cast<SdlTexture&>(*texture);
        own.source_ = fullPath;
        own.pixels_ = {own.width, own.height};
        // Quads address it in drawn units; a picture stored smaller is stretched (filtered).
        own.width = drawn.width;
        own.height = drawn.height;
    }
    return texture;
}

TexturePtr SdlRenderer::loadTextureDeferred(const std::string& fullPath) {
    const std::optional<std::string> bytes = Files::instance().readResource(fullPath);
    if (!bytes || !pictureProblem(*bytes).empty()) {
        Log::error("cannot load picture " + fullPath);
        return nullptr;
    }
    const PictureSize drawn = *drawnSize(*bytes);
    auto texture = std::make_shared<SdlTexture>(nullptr, alive_);
    texture->pixels_ = *pictureSize(*bytes);
    texture->width = drawn.width;
    texture->height = drawn.height;
    texture->path = fullPath;
    texture->source_ = fullPath;
    return texture;
}

SdlTexture* SdlRenderer::ownTexture(Texture& texture) const {
    auto* own = dynamic_cast<SdlTexture*>(&texture);
    return own && own->belongsTo(alive_) ? own : nullptr;
}

bool SdlRenderer::releasePixels(Texture& texture) {
    SdlTexture* own = ownTexture(texture);
    if (!own || own->source_.empty()) return false;
    if (own->texture_) {
        if (batchSdl_ == own) flush(); // quads of it may still wait in the batch
        SDL_DestroyTexture(own->texture_);
        own->texture_ = nullptr;
    }
    return true;
}

bool SdlRenderer::restorePixels(Texture& texture) {
    SdlTexture* own = ownTexture(texture);
    if (!own) return texture.resident();
    if (own->texture_) return true;
    if (own->source_.empty()) return false;
    SDL_Surface* surface = decodePicture(own->source_);
    if (!surface) return false;
    // Frames were cut to the size it had: a file changed since then is not used.
    if (surface->w == own->pixels_.width && surface->h == own->pixels_.height)
        own->texture_ = textureOf(surface, own->source_);
    else
        Log::error("picture changed size since it was loaded: " + own->source_);
    SDL_FreeSurface(surface);
    return own->texture_ != nullptr;
}

float SdlRenderer::textScale() const {
    return std::max(1.0f, Director::instance().viewScale());
}

SDL_Surface* SdlRenderer::renderTextSurface(const std::string& utf8, const TextStyle& style, float scale) {
    TTF_Font* font = fonts_.get(style.font, std::max(1, static_cast<int>(std::lround(style.size * scale))));
    if (!font) return nullptr;
    const int outline =
        style.outline > 0 ? std::max(1, static_cast<int>(std::lround(style.outline * scale))) : 0;
    SDL_Surface* surface = renderStyled(font, utf8, style, outline);
    if (!surface) Log::error(std::string("cannot render text: ") + TTF_GetError());
    return surface;
}

TexturePtr SdlRenderer::renderText(const std::string& utf8, const TextStyle& style) {
    if (utf8.empty()) return nullptr;
    const float scale = textScale();
    SDL_Surface* surface = renderTextSurface(utf8, style, scale);
    if (!surface) return nullptr;
    TexturePtr texture = makeTexture(surface, "text:" + utf8);
    if (texture) {
        static_cast<SdlTexture&>(*texture).text_ = SdlTexture::TextRecipe{utf8, style, scale};
        // Addressed in points: quads map the whole texture whatever its pixel count.
        texture->width = std::max(1, static_cast<int>(std::lround(surface->w / scale)));
        texture->height = std::max(1, static_cast<int>(std::lround(surface->h / scale)));
    }
    SDL_FreeSurface(surface);
    return texture;
}

Size SdlRenderer::measureText(const std::string& utf8, const TextStyle& style) {
    if (utf8.empty()) return {0, 0};
    TTF_Font* font = fonts_.get(style.font, std::max(1, static_cast<int>(std::lround(style.size))));
    if (!font) return guessTextSize(utf8.size(), style.size);
    int widest = 0, lines = 0;
    std::size_t start = 0;
    while (start <= utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        if (end == std::string::npos) end = utf8.size();
        int w = 0, h = 0;
        if (end > start) TTF_SizeUTF8(font, utf8.substr(start, end - start).c_str(), &w, &h);
        widest = std::max(widest, w);
        ++lines;
        start = end + 1;
    }
    const int pad = 2 * std::max(0, style.outline);
    const int height = TTF_FontHeight(font) + (lines - 1) * TTF_FontLineSkip(font);
    return {float(widest + pad), float(height + pad)};
}

// ---- frames ----------------------------------------------------------------------------------

void SdlRenderer::beginFrame(Color4B clear) {
    vertices_.clear();
    indices_.clear();
    batchTexture_ = nullptr;
    batchSdl_ = nullptr;
    quads_ = batches_ = 0;
    sdlSeconds_ = 0;
    clearOwed_ = clear;
    // Offscreen every pixel is written by the processor: a frame whose first quad is an opaque
    // fill of the whole frame (the loading screen's) is not cleared first.
    if (!software_) payClear();
}

void SdlRenderer::forgiveClearUnder(const SDL_FRect& opaque) {
    if (!clearOwed_) return;
    const Size out = outputSize();
    if (opaque.x <= 0 && opaque.y <= 0 && opaque.x + opaque.w >= out.width &&
        opaque.y + opaque.h >= out.height)
        clearOwed_.reset();
}

void SdlRenderer::payClear() {
    if (!clearOwed_) return;
    const auto start = std::chrono::steady_clock::now();
    SDL_SetRenderDrawColor(renderer_, clearOwed_->r, clearOwed_->g, clearOwed_->b, clearOwed_->a);
    SDL_RenderClear(renderer_);
    clearOwed_.reset();
    sdlSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void SdlRenderer::drawQuad(const Quad& quad) {
    if (quad.color.a == 0) return;
    if (quad.texture != batchTexture_ || indices_.empty()) {
        flush();
        batchTexture_ = quad.texture;
        auto* own = dynamic_cast<const SdlTexture*>(quad.texture);
        batchSdl_ = own && own->belongsTo(alive_) ? own : nullptr;
        // Dropped pixels come back when drawn; the screens restore theirs before, so this is rare.
        if (batchSdl_ && !batchSdl_->resident()) {
            Log::write("texture decoded while drawing: " + batchSdl_->path);
            if (!restorePixels(const_cast<SdlTexture&>(*batchSdl_))) batchSdl_ = nullptr;
        }
    }
    // A texture of another renderer (or a dead one) cannot be drawn here.
    if (quad.texture && !batchSdl_) return;
    if (!quad.texture && quads_ == 0 && clearsScreen(quad)) {
        ++quads_;
        return;
    }

    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (batchSdl_ && batchSdl_->width > 0 && batchSdl_->height > 0) {
        const auto w = float(batchSdl_->width), h = float(batchSdl_->height);
        u0 = quad.source.minX() / w;
        u1 = quad.source.maxX() / w;
        v0 = quad.source.minY() / h;
        v1 = quad.source.maxY() / h;
    }
    const Director& director = Director::instance();
    Corners px;
    for (int i = 0; i < 4; ++i)
        px.at[i] = director.worldToPixel(quad.corners[i]);
    const SDL_Color color{quad.color.r, quad.color.g, quad.color.b, quad.color.a};
    const int pieces = batchSdl_ ? piecesPerSide(px) : 1;
    if ((pieces > 1 && copyUpright(px, {u0, v0, u1, v1}, color)) ||
        (software_ && !quad.texture && fillUpright(px, color))) {
        // done: one copy or one fill
    } else if (pieces == 1) {
        addQuad(px, {u0, v0, u1, v1}, color, true);
    } else {
        // Corners run bottom-left, bottom-right, top-right, top-left; the quad is a parallelogram.
        const Vec2 across = (px.at[1] - px.at[0]) * (1.0f / float(pieces));
        const Vec2 up = (px.at[3] - px.at[0]) * (1.0f / float(pieces));
        const float du = (u1 - u0) / float(pieces), dv = (v1 - v0) / float(pieces);
        for (int row = 0; row < pieces; ++row)
            for (int col = 0; col < pieces; ++col) {
                const Vec2 p = px.at[0] + across * float(col) + up * float(row);
                const float pu = u0 + du * float(col), pv = v1 - dv * float(row);
                addQuad({{p, p + across, p + across + up, p + up}}, {pu, pv - dv, pu + du, pv}, color, false);
            }
    }
    ++quads_;
}

// The screen rectangle of a quad drawn upright (neither turned nor mirrored); false for any other.
bool SdlRenderer::uprightRect(const Corners& px, SDL_FRect& out) {
    constexpr float EPS = 0.01f;
    const Vec2 bl = px.at[0], br = px.at[1], tr = px.at[2], tl = px.at[3];
    const bool upright = std::abs(bl.y - br.y) < EPS && std::abs(tl.y - tr.y) < EPS &&
                         std::abs(bl.x - tl.x) < EPS && std::abs(br.x - tr.x) < EPS && br.x > bl.x &&
                         bl.y > tl.y; // pixel rows run downward
    if (upright) out = {tl.x, tl.y, br.x - bl.x, bl.y - tl.y};
    return upright;
}

// A big picture drawn upright (a full-screen background) goes to the software renderer as one
// rectangle copy, as a bare SDL program draws it: the pieces below would each be rasterized as
// triangles, many times slower. An opaque picture drawn opaque is copied without blending.
bool SdlRenderer::copyUpright(const Corners& px, const UvRect& uv, SDL_Color color) {
    SDL_FRect to{};
    if (!uprightRect(px, to)) return false;
    int wide = 0, tall = 0;
    Uint32 format = 0;
    SDL_Texture* texture = batchSdl_->sdl();
    SDL_QueryTexture(texture, &format, nullptr, &wide, &tall);
    const SDL_Rect from{int(std::lround(uv.u0 * float(wide))), int(std::lround(uv.v0 * float(tall))),
                        int(std::lround((uv.u1 - uv.u0) * float(wide))),
                        int(std::lround((uv.v1 - uv.v0) * float(tall)))};
    if (from.w <= 0 || from.h <= 0) return false;
    const bool opaque = color.a == 255 && !SDL_ISPIXELFORMAT_ALPHA(format);
    if (opaque) forgiveClearUnder(to);
    flush();
    payClear();
    const auto start = std::chrono::steady_clock::now();
    if (opaque) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    const bool ok = SDL_RenderCopyF(renderer_, texture, &from, &to) == 0;
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    if (opaque) SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    sdlSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++batches_;
    return ok;
}

// A frame opening on an opaque fill over the whole screen (a background colour) is a clear: no
// fill shader to build on the first frame, nothing blended.
bool SdlRenderer::clearsScreen(const Quad& quad) {
    if (quad.color.a != 255) return false;
    const Director& director = Director::instance();
    Corners px;
    for (int i = 0; i < 4; ++i)
        px.at[i] = director.worldToPixel(quad.corners[i]);
    SDL_FRect to{};
    int w = 0, h = 0;
    if (!uprightRect(px, to) || SDL_GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
    if (to.x > 0 || to.y > 0 || to.x + to.w < float(w) || to.y + to.h < float(h)) return false;
    flush();
    clearOwed_ = quad.color; // in place of the frame's own clear
    payClear();
    ++batches_;
    return true;
}

// An opaque filled rectangle drawn upright, on the software renderer: one fill without blending.
bool SdlRenderer::fillUpright(const Corners& px, SDL_Color color) {
    SDL_FRect to{};
    if (color.a != 255 || !uprightRect(px, to)) return false;
    forgiveClearUnder(to);
    flush();
    payClear();
    const auto start = std::chrono::steady_clock::now();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, color.r, color.g, color.b, color.a);
    const bool ok = SDL_RenderFillRectF(renderer_, &to) == 0;
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    sdlSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++batches_;
    return ok;
}

// SDL's software rasterizer (2.26 to 2.28) multiplies a texel coordinate by the triangle's doubled
// area in 32 bits; past that a big textured triangle samples outside its picture (or its memory).
// Such quads go in pieces small enough for that product.
int SdlRenderer::piecesPerSide(const Corners& px) const {
    if (!software_ || !batchSdl_) return 1;
    constexpr double LIMIT = double(1 << 30); // half of what overflows, for rounding on the way
    const Vec2 a = px.at[1] - px.at[0], b = px.at[3] - px.at[0];
    const double quadArea = std::abs(double(a.x) * b.y - double(a.y) * b.x);
    int wide = 0, tall = 0; // the SDL texture's own pixels: what the texel coordinates count
    SDL_QueryTexture(batchSdl_->sdl(), nullptr, nullptr, &wide, &tall);
    // SDL works in half pixels: its doubled triangle area is four times the quad's area in pixels.
    const double product = 4 * quadArea * double(std::max({wide, tall, 1}));
    if (product < LIMIT) return 1;
    return std::min(MAX_PIECES_PER_SIDE, int(std::ceil(std::sqrt(product / LIMIT))));
}

void SdlRenderer::addQuad(const Corners& px, const UvRect& uv, SDL_Color color, bool mayCopy) {
    // The texture's v grows downward, so the bottom corners take v1.
    const SDL_FPoint tex[4] = {{uv.u0, uv.v1}, {uv.u1, uv.v1}, {uv.u1, uv.v0}, {uv.u0, uv.v0}};
    const int base = static_cast<int>(vertices_.size());
    for (int i = 0; i < 4; ++i)
        vertices_.push_back({{px.at[i].x, px.at[i].y}, color, tex[i]});
    // SDL's software renderer copies two triangles sharing the edge from the top-left corner on
    // screen to the bottom-right one as one rectangle, which is quicker, but it maps the picture
    // as if its x ran along the screen's (a quad turned a quarter would come out mirrored) and
    // rounds the rectangle to whole pixels (pieces of one quad would show seams). Those share the
    // other diagonal and stay triangles.
    const Vec2 u = px.at[1] - px.at[0], d = px.at[0] - px.at[2];
    const bool copyable = mayCopy && std::abs(u.y) < std::abs(u.x);
    const bool topLeftTo02 = d.x * d.y >= 0;
    const bool diagonal02 = copyable == topLeftTo02;
    static constexpr int ALONG_02[6] = {1, 2, 0, 0, 2, 3};
    static constexpr int ALONG_13[6] = {0, 1, 3, 1, 2, 3};
    for (int k : diagonal02 ? ALONG_02 : ALONG_13)
        indices_.push_back(base + k);
}

void SdlRenderer::flush() {
    if (indices_.empty()) return;
    payClear();
    const auto start = std::chrono::steady_clock::now();
    SDL_RenderGeometry(renderer_, batchSdl_ ? batchSdl_->sdl() : nullptr, vertices_.data(),
                       static_cast<int>(vertices_.size()), indices_.data(),
                       static_cast<int>(indices_.size()));
    sdlSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    vertices_.clear();
    indices_.clear();
    ++batches_;
}

void SdlRenderer::endFrame() {
    flush();
    payClear();
    const auto start = std::chrono::steady_clock::now();
    SDL_RenderFlush(renderer_);
    sdlSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    lastFrameSdlSeconds_ = sdlSeconds_;
    lastFrameQuads_ = quads_;
    lastFrameBatches_ = batches_;
}

void SdlRenderer::present() {
    SDL_RenderPresent(renderer_);
}

bool SdlRenderer::saveScreenshot(const std::string& path, std::string& error) {
    const Size size = outputSize();
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) {
        error = SDL_GetError();
        return false;
    }
    bool ok =
        SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) == 0;
    if (!ok) error = std::string("cannot read the frame: ") + SDL_GetError();
    const std::optional<std::string> png = ok ? encodePng(shot) : std::nullopt;
    if (ok && !png) {
        error = std::string("cannot make a PNG of the frame: ") + IMG_GetError();
        ok = false;
    }
    if (ok && !Files::writeAtomically(path, *png)) {
        error = "cannot write " + path;
        ok = false;
    }
    SDL_FreeSurface(shot);
    return ok;
}

} // namespace pf
