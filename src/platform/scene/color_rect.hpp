#pragma once
// A filled rectangle over the content size in the node's colour and opacity (dimming layers).

#include "platform/scene/node.hpp"

namespace pf {

class ColorRect : public Node {
public:
    static std::shared_ptr<ColorRect> create(Color3B color = Color3B::black(), std::uint8_t opacity = 255,
                                             Size size = {});
    std::string typeName() const override { return "ColorRect"; }
    void draw(RenderBackend& renderer, const Affine& world, std::uint8_t opacity, Color3B color) override;
};
using ColorRectPtr = std::shared_ptr<ColorRect>;

} // namespace pf
