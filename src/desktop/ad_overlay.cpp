/*
 * Draws the desktop host's ads into the director's overlay layer: a full-screen card with a
 * countdown, and a banner strip. The card finishes through end(), reached from update() when the
 * time is up or from the close button, and end() detaches everything before it reports the result.
 * A click on the card is reported separately, once, and leaves the ad running. Both types compare
 * their size with the visible size every frame and lay themselves out again after a change.
 */
#include "desktop/ad_overlay.hpp"

#include "platform/scene/button.hpp"
#include "platform/scene/color_rect.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/label.hpp"

#include <cmath>

namespace desktop {
namespace {

constexpr const char* TEXT_FONT = "res/fonts/text.ttf";
constexpr const char* BOLD_FONT = "res/fonts/score.ttf";
constexpr pf::Size CARD{760, 620};
constexpr float CLOSE_SIZE = 104;
constexpr float TILE = 72, TILE_GAP = 14;
constexpr pf::Color3B CARD_FACE{250, 250, 252};
constexpr pf::Color3B HEADER{44, 52, 72};
constexpr pf::Color3B INK{44, 52, 72};
constexpr pf::Color3B SOFT_INK{96, 106, 128};
constexpr pf::Color3B CLOSE_FACE{214, 220, 230};
constexpr pf::Color3B BANNER_FACE{36, 42, 58};
constexpr pf::Color3B BANNER_INK{236, 240, 248};
// The six piece colours, as a row of tiles: the "advert" is for our own game.
constexpr pf::Color3B TILE_COLOURS[] = {{235, 87, 87}, {242, 153, 74}, {242, 201, 76},
                                        {39, 174, 96}, {47, 128, 237}, {155, 81, 224}};

std::shared_ptr<pf::Label> label(const std::string& name, const std::string& text, const char* font,
                                 float size, pf::Color3B colour) {
    auto l = pf::Label::create(text, font, size);
    l->setName(name);
    l->setTextColor(colour);
    return l;
}

pf::TouchListener swallowing() {
    // Claims a touch wherever it begins, on the dim as well as on the card; the onEnded handler
    // added in show() decides what counts as a click.
    pf::TouchListener l;
    l.onBegan = [](pf::Touch&) { return true; };
    return l;
}

} // namespace

// ---- full-screen ads -------------------------------------------------------------------------

std::shared_ptr<AdOverlay> AdOverlay::show(Content content) {
    auto overlay = std::make_shared<AdOverlay>();
    // Must come before build(), which reads the title, the line and the seconds.
    overlay->content_ = std::move(content);
    overlay->build();
    pf::Director& director = pf::Director::instance();
    director.overlay().addChild(overlay);
    pf::TouchListener touches = swallowing();
    // A raw pointer is enough, as end() removes the listener along with the overlay. A shared
    // pointer captured here would keep the overlay alive for as long as the listener exists.
    AdOverlay* self = overlay.get();
    touches.onEnded = [self](pf::Touch& touch) {
        // The close button takes its own touches first, so this is the rest of the card. A click
        // began and ended on the card: a drag from the tray under the dim that ends there is none.
        const pf::Rect card = self->card_->worldBoundingBox();
        if (self->ended_ || self->clicked_ || !card.containsPoint(touch.startLocation) ||
            !card.containsPoint(touch.location))
            return;
        // Set before the callback runs, so a second click cannot be reported from within it.
        self->clicked_ = true;
        if (self->content_.clicked) self->content_.clicked();
    };
    director.touches().add(overlay.get(), touches);
    overlay->scheduleUpdate();
    return overlay;
}

void AdOverlay::build() {
    setName("ad_overlay");
    auto dim = pf::ColorRect::create(pf::Color3B::black(), 170);
    dim_ = dim.get();
    addChild(dim);

    auto card = pf::ColorRect::create(CARD_FACE, 255, CARD);
    card->setName("ad_card");
    card_ = card.get();
    addChild(card);
    auto header = pf::ColorRect::create(HEADER, 255, {CARD.width, 150});
    header->setPosition(0, CARD.height - 150);
    card->addChild(header);

    // Centred in the header left of the close button.
    auto title = label("ad_title", content_.title, BOLD_FONT, 56, {255, 255, 255});
    // The free width is 760 - 104 - 22 = 634, which puts the centre at x = 317; y = 545 is the
    // middle of the 150-high header.
    title->setPosition((CARD.width - CLOSE_SIZE - 22) / 2, CARD.height - 75);
    card->addChild(title);
    auto line = label("ad_line", content_.line, TEXT_FONT, 36, SOFT_INK);
    line->setPosition(CARD.width / 2, CARD.height - 220);
    card->addChild(line);

    // Six tiles and five gaps make 6 * 72 + 5 * 14 = 502, so the row starts at (760 - 502) / 2 =
    // 129.
    const float rowWidth = 6 * TILE + 5 * TILE_GAP;
    for (int i = 0; i < 6; ++i) {
        auto tile = pf::ColorRect::create(TILE_COLOURS[i], 255, {TILE, TILE});
        tile->setPosition((CARD.width - rowWidth) / 2 + float(i) * (TILE + TILE_GAP), 280);
        card->addChild(tile);
    }

    auto countdown = label("ad_countdown", "", BOLD_FONT, 56, INK);
    countdown->setPosition(CARD.width / 2, 150);
    countdown_ = countdown.get();
    card->addChild(countdown);
    // Gives the label its text before the first update().
    showCountdown();

    auto close = pf::Button::create();
    close->setName("ad_close");
    close->setAnchorPoint({0.5f, 0.5f});
    close->setContentSize({CLOSE_SIZE, CLOSE_SIZE});
    close->addChild(pf::ColorRect::create(CLOSE_FACE, 255, {CLOSE_SIZE, CLOSE_SIZE}), -1);
    close->setTitleText("X");
    close->setTitleFontName(BOLD_FONT);
    close->setTitleFontSize(56);
    close->setTitleColor(INK);
    close->setPosition(CARD.width - CLOSE_SIZE / 2 - 22, CARD.height - 75);
    // Works because show() creates the overlay with make_shared and calls build() afterwards;
    // inside a constructor this pointer would be empty.
    std::weak_ptr<Node> weak = weak_from_this();
    close->addClickEventListener([this, weak](pf::Button&) {
        // The locked pointer keeps the overlay alive while end() takes it out of the tree, and a
        // click after its destruction does nothing.
        if (auto keep = weak.lock()) end(End::ClosedEarly);
    });
    card->addChild(close);
    // Comes last because it needs dim_ and card_.
    layOut();
}

void AdOverlay::layOut() {
    const pf::Size screen = pf::Director::instance().visibleSize();
    setContentSize(screen);
    dim_->setContentSize(screen);
    // On a 1080 by 1920 screen the card lands at (160, 650). Its children are placed relative to
    // the card and move with it.
    card_->setPosition((screen.width - CARD.width) / 2, (screen.height - CARD.height) / 2);
}

double AdOverlay::secondsLeft() const {
    return std::max(0.0, content_.seconds - elapsed_);
}

// With 3 seconds to run and 1.2 elapsed, 1.8 are left and the label says 2. The tiny amount taken
// off before rounding keeps a float remainder such as 2.0000005 from showing as 3.
void AdOverlay::showCountdown() {
    // Whole seconds, rounded up: "3" for the whole first second.
    const int left = int(std::ceil(secondsLeft() - 1e-6));
    // The text is rebuilt only when the whole number changes, not every frame.
    if (left == shownSeconds_) return;
    shownSeconds_ = left;
    countdown_->setText(content_.countdown + " " + std::to_string(left) + " s");
}

void AdOverlay::update(float dt) {
    if (ended_) return;
    if (contentSize() != pf::Director::instance().visibleSize()) layOut();
    elapsed_ += dt;
    // A small tolerance: float frame steps must not push the end one frame late.
    if (elapsed_ >= content_.seconds - 1e-4) {
        end(End::Watched);
        // Leave at once: end() may have let go of the last reference, so no member may be touched
        // after it.
        return;
    }
    showCountdown();
}

void AdOverlay::end(End how) {
    if (ended_) return;
    // Raised first, so a close click and a timeout cannot both report; the callback runs at most
    // once.
    ended_ = true;
    auto keep = sharedFromThis(); // the callback may show the next ad
    // Moved into a local, so the callback and what it captured are released when this function
    // returns.
    auto ended = std::move(content_.ended);
    unscheduleUpdate();
    pf::Director::instance().touches().removeAllFor(this);
    removeFromParent();
    // Called after the touches and the node are gone, so an ad shown from the callback does not
    // meet this one.
    if (ended) ended(how);
}

// ---- the banner ------------------------------------------------------------------------------

std::shared_ptr<BannerStrip> BannerStrip::show() {
    auto banner = std::make_shared<BannerStrip>();
    banner->setName("ad_banner");
    auto strip = pf::ColorRect::create(BANNER_FACE, 235);
    banner->strip_ = strip.get();
    banner->addChild(strip);
    for (int i = 0; i < 3; ++i) {
        // Every second colour, indexes 0, 2 and 4; the tiles start at x = 28, 86 and 144.
        auto tile = pf::ColorRect::create(TILE_COLOURS[i * 2], 255, {48, 48});
        tile->setPosition(28 + float(i) * 58, (HEIGHT - 48) / 2);
        banner->addChild(tile);
    }
    auto text = label("ad_banner_text", "Banner ad  \xC2\xB7  desktop host", TEXT_FONT, 36, BANNER_INK);
    banner->text_ = text.get();
    banner->addChild(text);
    banner->layOut();
    pf::Director& director = pf::Director::instance();
    director.overlay().addChild(banner);
    pf::TouchListener inside;
    BannerStrip* self = banner.get();
    inside.onBegan = [self](pf::Touch& touch) {
        // Only touches on the visible strip are claimed; elsewhere, or while the banner is hidden,
        // the listener declines them.
        return self->isVisibleInTree() && self->worldBoundingBox().containsPoint(touch.location);
    };
    director.touches().add(banner.get(), inside);
    banner->scheduleUpdate();
    return banner;
}

void BannerStrip::layOut() {
    const float width = pf::Director::instance().visibleSize().width;
    setContentSize({width, HEIGHT});
    strip_->setContentSize({width, HEIGHT});
    // Shifted 80 right of the middle to leave room for the tiles, which end at x = 192.
    text_->setPosition(width / 2 + 80, HEIGHT / 2);
}

void BannerStrip::update(float) {
    // The height is fixed, so only a change of width calls for a new layout.
    if (contentSize().width != pf::Director::instance().visibleSize().width) layOut();
}

} // namespace desktop
