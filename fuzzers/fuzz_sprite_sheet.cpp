// libFuzzer entry: any bytes as a sprite sheet over a 2048 x 2048 texture; every frame it accepts
// must lie inside the texture, and is drawn.
// Seeds: build/*/res/csb/*.plist build/*/res/image/*.plist

#include "platform/backend/null/null_renderer.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/sprite_frame.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

std::string texturePath;

// A PNG's signature and header chunk: all the headless renderer reads of a texture.
std::string writeTexture() {
    texturePath = "/tmp/blockgame-fuzz-sheet-" + std::to_string(getpid()) + ".png";
    const unsigned char header[24] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13,
                                      'I',  'H', 'D', 'R', 0,    0,    8,    0,    0, 0, 8, 0};
    std::FILE* f = std::fopen(texturePath.c_str(), "wb");
    if (!f || std::fwrite(header, 1, sizeof header, f) != sizeof header) std::abort();
    std::fclose(f);
    std::atexit([] { std::remove(texturePath.c_str()); });
    return texturePath;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        pf::Log::setQuiet(true);
        pf::Director::instance().setRenderer(std::make_shared<pf::NullRenderer>());
        return true;
    }();
    (void)ready;
    static const std::string texture = writeTexture();
    auto& frames = pf::SpriteFrameCache::instance();
    frames.clear();
    frames.addSheetFromString(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz/sheet.plist",
                              texture);
    pf::NullRenderer renderer;
    for (const std::string& name : frames.names()) {
        const pf::SpriteFramePtr frame = frames.get(name);
        const pf::Rect r = frame->rect;
        const int w = frame->texture->width, h = frame->texture->height;
        if (!(r.origin.x >= 0 && r.origin.y >= 0 && r.size.width >= 0 && r.size.height >= 0 &&
              r.origin.x + r.size.width <= float(w) && r.origin.y + r.size.height <= float(h)))
            __builtin_trap(); // a frame reaching outside its texture would draw from other memory
        auto sprite = pf::Sprite::createWithSpriteFrameName(name);
        sprite->visit(renderer, pf::Affine::identity(), 255, pf::Color3B::white());
    }
    return 0;
}
