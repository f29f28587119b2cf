#pragma once
// A panel the desktop host puts on the director's overlay layer, above every scene: a dimmed
// screen, a white card with a title and a few lines. It swallows every touch while it shows and
// closes after its time (or on a tap, when asked), then runs its callback.

#include "platform/scene/node.hpp"
#include "platform/scene/render.hpp"

#include <functional>
#include <string>
#include <vector>

namespace desktop {

class OverlayPanel : public pf::Node {
public:
    struct Content {
        std::string title;
        std::vector<std::string> lines;
        float seconds = 1.0f;
        bool tapToClose = false;
        std::function<void()> closed;
    };
    // Builds the panel and shows it on the overlay now.
    static std::shared_ptr<OverlayPanel> show(Content content);
    void close();

    void draw(pf::RenderBackend& renderer, const pf::Affine& world, std::uint8_t opacity,
              pf::Color3B color) override;

private:
    struct Text {
        pf::TexturePtr texture;
        float y; // the baseline row's centre, from the card's bottom
    };
    Content content_;
    std::vector<Text> texts_;
    pf::Size card_;
    bool closed_ = false;
};

} // namespace desktop
