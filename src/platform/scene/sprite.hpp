#pragma once
// A node that shows a sprite frame (or a whole texture) over its content size.

#include "platform/scene/node.hpp"
#include "platform/scene/sprite_frame.hpp"

namespace pf {

class Sprite : public Node {
public:
    static std::shared_ptr<Sprite> create();
    // From the sprite-frame cache; an unknown name gives an empty sprite and a log line.
    static std::shared_ptr<Sprite> createWithSpriteFrameName(const std::string& frameName);
    // From a texture file through the search paths.
    static std::shared_ptr<Sprite> createWithTexture(const std::string& file);
    std::string typeName() const override { return "Sprite"; }

    Sprite();
    // Unknown name: logs and keeps the current frame (the game carries on with what it had).
    bool setSpriteFrame(const std::string& frameName);
    void setSpriteFrame(const SpriteFramePtr& frame);
    bool setTexture(const std::string& file);
    const SpriteFramePtr& spriteFrame() const { return frame_; }
    // The frame's name, or the texture's file, or "" when empty.
    std::string frameName() const;
    void setFlippedX(bool f) { flipX_ = f; }
    bool isFlippedX() const { return flipX_; }

    void draw(RenderBackend& renderer, const Affine& world, std::uint8_t opacity, Color3B color) override;

protected:
    // Source rectangle drawn; a progress bar shows only part of it.
    virtual Rect drawnPart(Rect full) const { return full; }

private:
    SpriteFramePtr frame_;
    bool flipX_ = false;
};
using SpritePtr = std::shared_ptr<Sprite>;

// Emits one quad covering `local` (in node space) with `source` of `texture` (internal helper for
// sprites, bars and labels).
void drawTexturedRect(RenderBackend& renderer, const Affine& world, const Texture* texture, Rect source,
                      Rect local, std::uint8_t opacity, Color3B color, bool flipX = false);

} // namespace pf
