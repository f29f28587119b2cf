/*
 * Looks among the sprite frames before the textures, so a frame wins over a file of the same name;
 * a wrapped texture gives a new, uncached frame on each call.
 */
#include "platform/scene/widgets.hpp"

#include "platform/base/log.hpp"

namespace pf {

SpriteFramePtr findPicture(const std::string& name) {
    if (name.empty()) return nullptr;
    if (auto frame = SpriteFrameCache::instance().get(name)) return frame;
    TexturePtr texture = TextureCache::instance().get(name); // logs when missing
    if (!texture) return nullptr;
    auto frame = std::make_shared<SpriteFrame>();
    frame->name = name;
    frame->texture = texture;
    frame->rect = {0, 0, float(texture->width), float(texture->height)};
    frame->originalSize = frame->rect.size;
    return frame;
}

} // namespace pf
