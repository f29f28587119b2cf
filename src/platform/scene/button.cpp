/*
 * Draws one of three pictures chosen from the button's state and turns touches into callbacks.
 * onEnter registers a listener that feeds onBegan, onMoved, onEnded and onCancelled, and onExit
 * removes it. These handlers keep held_ up to date; shownPicture reads it with enabled_ and
 * bright_ whenever draw or frameName asks for the current picture. The title is a child label,
 * created on first use and kept centred by setContentSize.
 */
#include "platform/scene/button.hpp"

#include "platform/scene/director.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/widgets.hpp"

namespace pf {
namespace {
constexpr Color3B GREYED{128, 128, 128};
constexpr Color3B PRESSED_TINT{200, 200, 200}; // held, when there is no pressed picture

// Scales each channel so that 255 leaves the other factor unchanged: 200 with 128 gives 25600 /
// 255 = 100, rounded down.
Color3B multiply(Color3B a, Color3B b) {
    return {static_cast<std::uint8_t>(unsigned(a.r) * b.r / 255),
            static_cast<std::uint8_t>(unsigned(a.g) * b.g / 255),
            static_cast<std::uint8_t>(unsigned(a.b) * b.b / 255)};
}
} // namespace

std::shared_ptr<Button> Button::create(const std::string& normal, const std::string& pressed,
                                       const std::string& disabled) {
    auto button = std::make_shared<Button>();
    button->loadTextures(normal, pressed, disabled);
    return button;
}

Button::Button() {
    setAnchorPoint({0.5f, 0.5f});
}

// Name and frame are replaced together and only after the lookup succeeds, so frameName cannot
// name a picture that is not the one held.
bool Button::load(Picture& picture, const std::string& name) {
    if (name.empty()) return false;
    SpriteFramePtr frame = findPicture(name);
    if (!frame) return false;
    picture = {name, std::move(frame)};
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& picture) {
    // A successful load overwrites a content size set earlier, and through setContentSize it also
    // recentres the title. Set a custom size after loading.
    if (load(normal_, picture)) setContentSize(normal_.frame->originalSize);
}
void Button::loadTexturePressed(const std::string& picture) {
    load(pressed_, picture);
}
void Button::loadTextureDisabled(const std::string& picture) {
    load(disabled_, picture);
}

// Not enabled or not bright wins over held. The result is never null, but its frame may be, so
// draw checks that. greyed is set only when the normal picture stands in for a missing disabled
// one.
const Button::Picture* Button::shownPicture(bool& greyed) const {
    greyed = false;
    if (!enabled_ || !bright_) {
        if (disabled_.frame) return &disabled_;
        greyed = true;
        return &normal_;
    }
    if (held_ && pressed_.frame) return &pressed_;
    return &normal_;
}

std::string Button::frameName() const {
    bool greyed = false;
    return shownPicture(greyed)->name;
}

void Button::setEnabled(bool enabled) {
    enabled_ = enabled;
    // A touch already claimed goes on reaching the handlers; its release then finds enabled_ false
    // and reports Canceled instead of a click.
    if (!enabled) held_ = false;
}

// Every title setter but an empty setTitleText creates the label through here, so titleLabel() is
// null until one of them has run.
Label& Button::title() {
    if (!title_) {
        title_ = Label::create();
        title_->setPosition(contentSize().width / 2, contentSize().height / 2);
        addChild(title_);
    }
    return *title_;
}

void Button::setTitleText(const std::string& text) {
    // Clearing a title that was never set must not create a label; clearing an existing one goes
    // on to setText.
    if (text.empty() && !title_) return;
    title().setText(text);
}
std::string Button::titleText() const {
    return title_ ? title_->text() : std::string();
}
void Button::setTitleFontName(const std::string& font) {
    title().setFontName(font);
}
void Button::setTitleFontSize(float size) {
    title().setFontSize(size);
}
void Button::setTitleColor(Color3B color) {
    title().setTextColor(color);
}

void Button::setContentSize(Size s) {
    Node::setContentSize(s);
    // The label's position is measured in the button's own space, so the centre moves whenever the
    // size does.
    if (title_) title_->setPosition(s.width / 2, s.height / 2);
}

bool Button::hitTest(Vec2 world) const {
    // Compared in the button's own space, where the content rectangle starts at 0,0 whatever the
    // button's position in its parents.
    const Vec2 p = convertToNodeSpace(world);
    const Size s = contentSize();
    return Rect{0, 0, s.width, s.height}.containsPoint(p);
}

// ---- touches ---------------------------------------------------------------------------------

void Button::onEnter() {
    Node::onEnter();
    // Entering again while still registered must not add a second listener, or each touch would be
    // reported twice. The lambdas hold a plain this, so the registration has to end before the
    // button does.
    if (listener_) return;
    TouchListener l;
    l.onBegan = [this](Touch& t) { return onBegan(t); };
    l.onMoved = [this](Touch& t) { onMoved(t); };
    l.onEnded = [this](Touch& t) { onEnded(t); };
    l.onCancelled = [this](Touch&) { onCancelled(); };
    listener_ = Director::instance().touches().add(this, std::move(l));
}

void Button::onExit() {
    if (listener_) Director::instance().touches().remove(listener_);
    listener_.reset();
    // A touch under way when the button leaves the scene would otherwise show it pressed on its
    // return.
    held_ = false;
    Node::onExit();
}

bool Button::onBegan(Touch& touch) {
    if (!enabled_ || !isRunning() || !isVisibleInTree() || !hitTest(touch.location)) return false;
    // Set before notify, so a Began callback already sees isPressed() true.
    held_ = true;
    notify(TouchEventType::Began);
    return true;
}

void Button::onMoved(Touch& touch) {
    // Sliding off the button releases the pressed look and sliding back restores it. Moved is sent
    // in both cases.
    held_ = enabled_ && hitTest(touch.location);
    notify(TouchEventType::Moved);
}

void Button::onEnded(Touch& touch) {
    held_ = false;
    // Checked afresh at release, because the button may have been disabled, hidden or taken out of
    // the scene since the touch began.
    const bool inside = enabled_ && isRunning() && isVisibleInTree() && hitTest(touch.location);
    if (!inside) {
        notify(TouchEventType::Canceled);
        return;
    }
    // Callbacks may remove this button or replace the callbacks: keep both alive meanwhile.
    auto self = weak_from_this().lock();
    auto touchCallback = touch_;
    // Copied before the touch callback runs: if that one installs a new click callback, this
    // release still calls the old one.
    auto clickCallback = click_;
    if (touchCallback) touchCallback(*this, TouchEventType::Ended);
    if (clickCallback) clickCallback(*this);
}

void Button::onCancelled() {
    held_ = false;
    notify(TouchEventType::Canceled);
}

void Button::notify(TouchEventType type) {
    // self is not read, but it holds the button until the callback returns; the copy of touch_
    // lets the callback replace itself while running.
    auto self = weak_from_this().lock();
    if (auto callback = touch_) callback(*this, type);
}

// ---- drawing ---------------------------------------------------------------------------------

void Button::draw(RenderBackend& renderer, const Affine& world, std::uint8_t opacity, Color3B color) {
    bool greyed = false;
    const Picture* picture = shownPicture(greyed);
    if (!picture->frame || !picture->frame->texture || opacity == 0) return;
    if (greyed) color = multiply(color, GREYED);
    // The tint only stands in for a missing pressed picture. A button that is held but not bright
    // is greyed already and must not be darkened twice.
    if (held_ && picture == &normal_ && !greyed) color = multiply(color, PRESSED_TINT);
    const Size s = contentSize();
    drawTexturedRect(renderer, world, picture->frame->texture.get(), picture->frame->rect,
                     picture->frame->placedIn(s), opacity, color);
}

} // namespace pf
