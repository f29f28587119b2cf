#pragma once
// The headless drawing back end: textures know their size (read from the PNG or JPEG header) but
// hold no pixels; text is measured from the font size; quads are counted, not drawn.

#include "platform/scene/render.hpp"

#include <cstddef>

namespace pf {

class NullRenderer final : public RenderBackend {
public:
    TexturePtr loadTexture(const std::string& fullPath) override;
    TexturePtr renderText(const std::string& utf8, const TextStyle& style) override;
    Size measureText(const std::string& utf8, const TextStyle& style) override;
    void beginFrame(Color4B) override { quadsThisFrame_ = 0; }
    void drawQuad(const Quad&) override { ++quadsThisFrame_; }
    void endFrame() override { lastFrameQuads_ = quadsThisFrame_; }

    std::size_t lastFrameQuads() const { return lastFrameQuads_; }

private:
    std::size_t quadsThisFrame_ = 0;
    std::size_t lastFrameQuads_ = 0;
};

// Width and height from a PNG or JPEG file's header; false when it is neither or is damaged.
bool readImageSize(const std::string& path, int& width, int& height);

} // namespace pf
