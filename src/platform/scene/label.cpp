#include "platform/scene/label.hpp"

#include "platform/scene/director.hpp"
#include "platform/scene/sprite.hpp"

#include <cmath>

namespace pf {

std::string validUtf8(std::string_view text) {
    static constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = 0;
        std::uint32_t cp = 0;
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        if ((c & 0xE0) == 0xC0) {
            len = 2;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            len = 3;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            len = 4;
            cp = c & 0x07;
        }
        bool ok = len > 0 && i + len <= text.size();
        for (std::size_t k = 1; ok && k < len; ++k) {
            const auto cc = static_cast<unsigned char>(text[i + k]);
            ok = (cc & 0xC0) == 0x80;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF are not valid either.
        static constexpr std::uint32_t MIN_FOR_LENGTH[5] = {0, 0, 0x80, 0x800, 0x10000};
        ok = ok && cp >= MIN_FOR_LENGTH[len] && cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        if (ok) {
            out.append(text.substr(i, len));
            i += len;
        } else {
            out += REPLACEMENT;
            ++i;
        }
    }
    return out;
}

std::shared_ptr<Label> Label::create(const std::string& text, const std::string& font, float fontSize) {
    auto label = std::make_shared<Label>();
    label->style_.font = font;
    label->setFontSize(fontSize);
    label->setText(text);
    return label;
}

Label::Label() : Label(std::string()) {}

Label::Label(const std::string& defaultFont) {
    setAnchorPoint({0.5f, 0.5f});
    style_.font = defaultFont;
    style_.size = DEFAULT_FONT_SIZE;
    render();
}

void Label::setText(std::string_view utf8) {
    std::string text = validUtf8(utf8);
    if (text == text_) return;
    text_ = std::move(text);
    render();
}

void Label::setFontName(const std::string& font) {
    if (font == style_.font) return;
    style_.font = font;
    render();
}

void Label::setFontSize(float size) {
    if (!std::isfinite(size) || size <= 0 || size > MAX_FONT_SIZE || size == style_.size) return;
    style_.size = size;
    render();
}

void Label::setTextColor(Color3B color) {
    if (color == style_.color) return;
    style_.color = color;
    render();
}

void Label::enableOutline(Color3B color, int width) {
    width = width < 0 ? 0 : width;
    if (color == style_.outlineColor && width == style_.outline) return;
    style_.outlineColor = color;
    style_.outline = width;
    render();
}

void Label::setDimensions(Size box) {
    if (!(box.width >= 0) || !(box.height >= 0)) return; // also refuses NaN
    dimensions_ = box;
    setContentSize(box.width > 0 && box.height > 0 ? box : textSize_);
}

void Label::render() {
    RenderBackend& renderer = Director::instance().renderer();
    textSize_ = text_.empty() ? Size{} : renderer.measureText(text_, style_);
    texture_ = text_.empty() ? nullptr : renderer.renderText(text_, style_);
    if (dimensions_.width <= 0 || dimensions_.height <= 0) setContentSize(textSize_);
}

void Label::draw(RenderBackend& renderer, const Affine& world, std::uint8_t opacity, Color3B color) {
    if (!texture_ || opacity == 0) return;
    const Size box = contentSize();
    // The texture's own size is authoritative (it may differ from the measure by rounding).
    const float w = static_cast<float>(texture_->width), h = static_cast<float>(texture_->height);
    float x = 0;
    if (dimensions_.width > 0 && dimensions_.height > 0) {
        if (align_ == TextAlign::Center) x = (box.width - w) / 2;
        if (align_ == TextAlign::Right) x = box.width - w;
    } else {
        x = (box.width - w) / 2;
    }
    const float y = (box.height - h) / 2;
    drawTexturedRect(renderer, world, texture_.get(), {0, 0, w, h}, {x, y, w, h}, opacity, color);
}

std::shared_ptr<BitmapFontLabel> BitmapFontLabel::create(const std::string& text, const std::string& font,
                                                         float fontSize) {
    auto label = std::make_shared<BitmapFontLabel>();
    label->setFontName(font);
    label->setFontSize(fontSize);
    label->setText(text);
    return label;
}

BitmapFontLabel::BitmapFontLabel() : Label(DEFAULT_FONT) {}

} // namespace pf
