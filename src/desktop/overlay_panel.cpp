/*
 * Shows a timed card of text over the scene and takes it down again. show() measures and renders
 * each row, derives the card's height and the row positions from those sizes, then registers the
 * touch listener, joins the overlay and starts the timer. Timer and tap both end in close(), which
 * acts once; draw() only places what show() prepared.
 */
#include "desktop/overlay_panel.hpp"

#include "platform/scene/director.hpp"
#include "platform/scene/sprite.hpp"

#include <algorithm>

namespace desktop {
namespace {

constexpr float CARD_WIDTH = 640;
constexpr float TITLE_SIZE = 96;
constexpr float LINE_SIZE = 40;
constexpr float LINE_GAP = 16;
constexpr float PADDING = 48;
constexpr pf::Color3B CARD{250, 250, 250};
constexpr pf::Color3B INK{40, 48, 64};

} // namespace

std::shared_ptr<OverlayPanel> OverlayPanel::show(Content content) {
    pf::Director& director = pf::Director::instance();
    auto panel = std::make_shared<OverlayPanel>();
    panel->setName("desktop_host_panel");
    panel->setContentSize(director.visibleSize());

    // Text textures are made now, never while drawing.
    pf::RenderBackend& renderer = director.renderer();
    std::vector<std::pair<pf::TexturePtr, float>> rows;
    float height = PADDING;
    auto addRow = [&](const std::string& text, float size) {
        pf::TextStyle style;
        style.size = size;
        style.color = INK;
        const pf::Size measured = renderer.measureText(text, style);
        rows.emplace_back(renderer.renderText(text, style), measured.height);
        height += measured.height + LINE_GAP;
    };
    addRow(content.title, TITLE_SIZE);
    for (const auto& line : content.lines)
        addRow(line, LINE_SIZE);
    height += PADDING - LINE_GAP;
    panel->card_ = {CARD_WIDTH, height};
    float top = height - PADDING;
    for (auto& [texture, rowHeight] : rows) {
        panel->texts_.push_back({texture, top - rowHeight / 2});
        top -= rowHeight + LINE_GAP;
    }

    panel->content_ = std::move(content);
    pf::TouchListener swallow;
    // Weak, so neither the stored listener nor the timer keeps a removed panel alive.
    std::weak_ptr<OverlayPanel> weak = panel;
    swallow.onBegan = [](pf::Touch&) { return true; };
    swallow.onEnded = [weak](pf::Touch&) {
        if (auto p = weak.lock(); p && p->content_.tapToClose) p->close();
    };
    director.touches().add(panel.get(), swallow);
    director.overlay().addChild(panel);
    panel->scheduleOnce(
        [weak] {
            if (auto p = weak.lock()) p->close();
        },
        panel->content_.seconds, "close");
    return panel;
}

void OverlayPanel::close() {
    if (closed_) return;
    closed_ = true;
    auto keep = sharedFromThis(); // the callback may outlive our place in the overlay
    // Moved out first and called last, so the callback runs once the panel has left the overlay.
    auto closed = std::move(content_.closed);
    pf::Director::instance().touches().removeAllFor(this);
    removeFromParent();
    if (closed) closed();
}

void OverlayPanel::draw(pf::RenderBackend& renderer, const pf::Affine& world, std::uint8_t opacity,
                        pf::Color3B) {
    const pf::Size screen = contentSize();
    // The dimming follows the node's opacity at 160/255 of it: 255 gives 160, 128 gives 80.
    pf::drawTexturedRect(renderer, world, nullptr, {}, {0, 0, screen.width, screen.height},
                         static_cast<std::uint8_t>(opacity * 160 / 255), pf::Color3B::black());
    const float x0 = (screen.width - card_.width) / 2;
    const float y0 = (screen.height - card_.height) / 2;
    pf::drawTexturedRect(renderer, world, nullptr, {}, {x0, y0, card_.width, card_.height}, opacity, CARD);
    for (const Text& t : texts_) {
        // A missing texture leaves its row blank; the card's height already counts it.
        if (!t.texture) continue;
        const auto w = float(t.texture->width), h = float(t.texture->height);
        pf::drawTexturedRect(renderer, world, t.texture.get(), {0, 0, w, h},
                             {(screen.width - w) / 2, y0 + t.y - h / 2, w, h}, opacity, pf::Color3B::white());
    }
}

} // namespace desktop
