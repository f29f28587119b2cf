/*
 * Draws a plain filled quad over the node's content size, in the colour and opacity handed to
 * draw.
 */
#include "platform/scene/color_rect.hpp"

#include "platform/scene/sprite.hpp"

namespace pf {

std::shared_ptr<ColorRect> ColorRect::create(Color3B color, std::uint8_t opacity, Size size) {
    auto rect = std::make_shared<ColorRect>();
    rect->setColor(color);
    rect->setOpacity(opacity);
    rect->setContentSize(size);
    return rect;
}

void ColorRect::draw(RenderBackend& renderer, const Affine& world, std::uint8_t opacity, Color3B color) {
    const Size s = contentSize();
    if (opacity == 0 || s.width <= 0 || s.height <= 0) return;
    // No texture and an empty source rectangle: colour and opacity alone make the picture.
    drawTexturedRect(renderer, world, nullptr, {}, {0, 0, s.width, s.height}, opacity, color);
}

} // namespace pf
