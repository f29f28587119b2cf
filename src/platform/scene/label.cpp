#include "platform/scene/label.hpp"

#include "platform/scene/director.hpp"
#include "platform/scene/sprite.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

namespace {

constexpr std::string_view ELLIPSIS = "\xE2\x80\xA6";
// A word longer than this is measured by its first part only: no box holds that much on a line.
constexpr std::size_t MAX_MEASURED_BYTES = 1024;

std::size_t nextCodePoint(std::string_view s, std::size_t i) {
    ++i;
    while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

std::size_t previousCodePoint(std::string_view s, std::size_t i) {
    if (i == 0) return 0;
    --i;
    while (i > 0 && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
        --i;
    return i;
}

// Greedy word wrap into at most `maxLines` lines of at most `width` (0: no width, lines break only
// at "\n"). Only what is kept is measured, so the cost follows the box, not the text.
class Wrapper {
public:
    Wrapper(RenderBackend& renderer, const TextStyle& style, float width, std::size_t maxLines)
        : renderer_(renderer), style_(style), width_(width), maxLines_(maxLines) {}

    std::string wrap(std::string_view text) {
        std::size_t start = 0;
        while (start <= text.size() && !full()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos) end = text.size();
            paragraph(text.substr(start, end - start), end < text.size());
            start = end + 1;
        }
        if (cut_) addEllipsis();
        std::string out;
        for (std::size_t i = 0; i < lines_.size(); ++i)
            out.append(i ? "\n" : "").append(lines_[i]);
        return out;
    }

private:
    bool full() const { return lines_.size() >= maxLines_; }
    bool fits(std::string_view line) {
        return width_ <= 0 || renderer_.measureText(std::string(line), style_).width <= width_;
    }
    // Adds a line; when the box is full and text was left over, the last line says so.
    void push(std::string line, bool more) {
        if (full()) {
            cut_ = true;
            return;
        }
        lines_.push_back(std::move(line));
        if (full() && more) cut_ = true;
    }

    void paragraph(std::string_view p, bool moreAfter) {
        if (width_ <= 0) return push(std::string(p), moreAfter);
        std::string line;
        std::size_t pos = 0;
        while (!full()) {
            const std::size_t space = std::min(p.find(' ', pos), p.size());
            const std::string_view word = p.substr(pos, space - pos);
            const bool last = space >= p.size();
            std::string candidate = line.empty() ? std::string(word) : line + " " + std::string(word);
            if (word.size() <= MAX_MEASURED_BYTES && fits(candidate)) {
                line = std::move(candidate);
                pos = space + 1;
                if (last) return push(std::move(line), moreAfter);
            } else if (!line.empty()) {
                push(std::exchange(line, {}), true); // the word starts the next line
            } else {
                const std::size_t n = longestPrefixThatFits(word);
                push(std::string(word.substr(0, n)), true);
                pos += n;
            }
        }
    }

    // Whole code points, at least one, of a word too wide for a line of its own.
    std::size_t longestPrefixThatFits(std::string_view word) {
        std::vector<std::size_t> ends; // each code point's end, within what is measured at all
        for (std::size_t i = nextCodePoint(word, 0); i <= std::min(word.size(), MAX_MEASURED_BYTES);
             i = nextCodePoint(word, i)) {
            ends.push_back(i);
            if (i == word.size()) break;
        }
        std::size_t lo = 0, hi = ends.size() - 1; // ends[lo] is kept even when it does not fit
        while (lo < hi) {
            const std::size_t mid = lo + (hi - lo + 1) / 2;
            if (fits(word.substr(0, ends[mid])))
                lo = mid;
            else
                hi = mid - 1;
        }
        return ends[lo];
    }

    void addEllipsis() {
        std::string& line = lines_.back();
        while (!line.empty() && !fits(line + std::string(ELLIPSIS)))
            line.erase(previousCodePoint(line, line.size()));
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        line += ELLIPSIS;
    }

    RenderBackend& renderer_;
    const TextStyle& style_;
    float width_;
    std::size_t maxLines_;
    std::vector<std::string> lines_;
    bool cut_ = false;
};

} // namespace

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

void Label::setAlignment(TextAlign align) {
    if (align == style_.align) return;
    style_.align = align;
    render(); // the lines of a wrapped text are placed in the texture
}

void Label::setDimensions(Size box) {
    if (!(box.width >= 0) || !(box.height >= 0)) return; // also refuses NaN
    const bool relayout = box != dimensions_;
    dimensions_ = box;
    if (relayout) render();
    setContentSize(box.width > 0 && box.height > 0 ? box : textSize_);
}

std::size_t Label::linesThatFit(RenderBackend& renderer) const {
    if (dimensions_.height <= 0) return MAX_LINES;
    const float one = renderer.measureText("Ag", style_).height;
    const float skip = renderer.measureText("Ag\nAg", style_).height - one;
    if (!(skip > 0)) return MAX_LINES;
    const float extra = std::floor((dimensions_.height - one) / skip);
    return extra < 0 ? 1 : std::min<std::size_t>(MAX_LINES, 1 + static_cast<std::size_t>(extra));
}

void Label::render() {
    RenderBackend& renderer = Director::instance().renderer();
    const std::size_t lines = text_.empty() ? 0 : linesThatFit(renderer);
    // A box one line tall (a score, a caption) keeps its line whole, however wide it grows.
    const float wrapWidth = dimensions_.height > 0 && lines < 2 ? 0 : dimensions_.width;
    shown_ = text_.empty() ? std::string() : Wrapper(renderer, style_, wrapWidth, lines).wrap(text_);
    textSize_ = shown_.empty() ? Size{} : renderer.measureText(shown_, style_);
    texture_ = nullptr;
    textureStale_ = !shown_.empty();
    if (dimensions_.width <= 0 || dimensions_.height <= 0) setContentSize(textSize_);
}

const Texture* Label::renderedTexture(RenderBackend& renderer) const {
    if (textureStale_) {
        textureStale_ = false;
        texture_ = renderer.renderText(shown_, style_);
    }
    return texture_.get();
}

const Texture* Label::texture() const {
    return renderedTexture(Director::instance().renderer());
}

void Label::draw(RenderBackend& renderer, const Affine& world, std::uint8_t opacity, Color3B color) {
    if (opacity == 0 || !renderedTexture(renderer)) return;
    const Size box = contentSize();
    // The texture's own size is authoritative (it may differ from the measure by rounding).
    const float w = static_cast<float>(texture_->width), h = static_cast<float>(texture_->height);
    float x = 0;
    if (dimensions_.width > 0 && dimensions_.height > 0) {
        if (style_.align == TextAlign::Center) x = (box.width - w) / 2;
        if (style_.align == TextAlign::Right) x = box.width - w;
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
