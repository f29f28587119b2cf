/*
 * Turns a sprite frame into one textured quad. A frame comes from the frame cache by name, or is
 * built on the spot around a whole texture; both ways end in the setSpriteFrame overload that
 * takes a frame, which also resizes the node. Drawing asks drawnPart for the source area, maps it
 * into the content box and hands the corners, in world space, to the renderer.
 */
#include "platform/scene/sprite.hpp"

#include "platform/base/log.hpp"

namespace pf {

std::shared_ptr<Sprite> Sprite::create() {
    return std::make_shared<Sprite>();
}

std::shared_ptr<Sprite> Sprite::createWithSpriteFrameName(const std::string& frameName) {
    auto s = create();
    s->setSpriteFrame(frameName);
    return s;
}

std::shared_ptr<Sprite> Sprite::createWithTexture(const std::string& file) {
    auto s = create();
    s->setTexture(file);
    return s;
}

Sprite::Sprite() {
    setAnchorPoint({0.5f, 0.5f});
}

bool Sprite::setSpriteFrame(const std::string& frameName) {
    auto frame = SpriteFrameCache::instance().get(frameName);
    if (!frame) {
        // Once per name: a sheet that failed to load would otherwise log every cell, every turn.
        if (SpriteFrameCache::instance().firstMiss(frameName))
            Log::error("sprite frame not found: " + frameName);
        return false;
    }
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(const SpriteFramePtr& frame) {
    frame_ = frame;
    // A null frame empties the sprite but leaves its content size as it was.
    if (frame_) setContentSize(frame_->originalSize);
}

bool Sprite::setTexture(const std::string& file) {
    TexturePtr texture = TextureCache::instance().get(file);
    // On failure the current frame and size stay.
    if (!texture) return false;
    auto frame = std::make_shared<SpriteFrame>();
    frame->name = file;
    frame->texture = texture;
    frame->rect = {0, 0, float(texture->width), float(texture->height)};
    frame->originalSize = frame->rect.size;
    // This frame belongs to the sprite alone; it is not entered in SpriteFrameCache.
    setSpriteFrame(frame);
    return true;
}

std::string Sprite::frameName() const {
    return frame_ ? frame_->name : std::string();
}

void drawTexturedRect(RenderBackend& renderer, const Affine& world, const Texture* texture, Rect source,
                      Rect local, std::uint8_t opacity, Color3B color, bool flipX) {
    Quad q;
    q.texture = texture;
    q.source = source;
    q.color = {color.r, color.g, color.b, opacity};
    float x0 = local.minX(), x1 = local.maxX();
    // Swapping only the x corners mirrors the picture within `local`; the source rectangle and the
    // area covered stay the same.
    if (flipX) std::swap(x0, x1);
    q.corners[0] = world.apply({x0, local.minY()});
    q.corners[1] = world.apply({x1, local.minY()});
    q.corners[2] = world.apply({x1, local.maxY()});
    q.corners[3] = world.apply({x0, local.maxY()});
    renderer.drawQuad(q);
}

void Sprite::draw(RenderBackend& renderer, const Affine& world, std::uint8_t opacity, Color3B color) {
    if (!frame_ || !frame_->texture || opacity == 0) return;
    const Rect full = frame_->rect;
    const Rect part = drawnPart(full);
    // The drawn part keeps its place inside the frame's box (a bar grows from its left edge); a
    // trimmed or smaller-stored frame fills only its placed part of the content box.
    const Rect box = frame_->placedIn(contentSize());
    // Node units per texture pixel; an empty source rectangle gets 1 instead of a division by
    // zero.
    const float sx = full.size.width > 0 ? box.size.width / full.size.width : 1;
    const float sy = full.size.height > 0 ? box.size.height / full.size.height : 1;
    // Texture y runs down and node y runs up, so the bottom gap is measured from the source's
    // lower edge. With a 100 by 100 frame in a 100 by 100 box, a part covering the top 25 rows
    // gives y = 100 - 25 = 75 and so stays at the top.
    const Rect local{box.minX() + (part.minX() - full.minX()) * sx,
                     box.minY() + (full.maxY() - part.maxY()) * sy, part.size.width * sx,
                     part.size.height * sy};
    drawTexturedRect(renderer, world, frame_->texture.get(), part, local, opacity, color, flipX_);
}

} // namespace pf
