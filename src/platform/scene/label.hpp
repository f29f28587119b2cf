#pragma once
// Text labels. The text is rendered into a texture by the drawing back end when it is first
// drawn (or asked for) and kept until the text, font, size, colour, outline or box changes, so a
// label whose style is set field by field renders once; drawing only shows that texture. The
// content size is the measured text, or the fixed box set with setDimensions (the text aligned
// inside it, vertically centred).
//
// Long texts: lines break at "\n", and in a box of two lines or more (or a width alone) also
// between words to fit its width (a word wider than the box breaks between characters). A box one
// line tall, such as a score's, keeps its one line whole however wide it grows. Lines that do not
// fit the box's height, and any past MAX_LINES, are dropped and the last line shown ends with "…". Dropping
// keeps the font the layout chose, and its cost is bounded by what is shown, where shrinking the font would
// make a long text unreadable and need a measure pass per size tried.

#include "platform/scene/node.hpp"
#include "platform/scene/render.hpp"

#include <string>
#include <string_view>

namespace pf {

class Label : public Node {
public:
    static constexpr float DEFAULT_FONT_SIZE = 24;
    static constexpr float MAX_FONT_SIZE = 512;
    // A screen of text at the smallest size we use; also the bound on a box-less label.
    static constexpr std::size_t MAX_LINES = 64;

    static std::shared_ptr<Label> create(const std::string& text = "", const std::string& font = "",
                                         float fontSize = DEFAULT_FONT_SIZE);
    Label();
    std::string typeName() const override { return "Text"; }

    // Bytes that are not valid UTF-8 become U+FFFD, so back ends only ever see valid text.
    void setText(std::string_view utf8);
    void setString(std::string_view utf8) { setText(utf8); }
    const std::string& text() const { return text_; }
    // What is drawn: the text wrapped and cut to the box.
    const std::string& shownText() const { return shown_; }

    // A TTF resource name; empty for the back end's default font.
    void setFontName(const std::string& font);
    const std::string& fontName() const { return style_.font; }
    // Ignored unless finite and in (0, MAX_FONT_SIZE].
    void setFontSize(float size);
    float fontSize() const { return style_.size; }
    void setTextColor(Color3B color);
    Color3B textColor() const { return style_.color; }
    void enableOutline(Color3B color, int width);
    void disableOutline() { enableOutline(style_.outlineColor, 0); }
    int outlineWidth() const { return style_.outline; }

    void setAlignment(TextAlign align);
    TextAlign alignment() const { return style_.align; }
    // A zero size (the default) lets the box follow the text. A width wraps the text to it and a
    // height cuts it (either alone works; both make the content size).
    void setDimensions(Size box);
    Size dimensions() const { return dimensions_; }

    const TextStyle& style() const { return style_; }
    const Texture* texture() const;
    // Renders again through the current back end (after the renderer was replaced).
    void refresh() { render(); }

    void draw(RenderBackend& renderer, const Affine& world, std::uint8_t opacity, Color3B color) override;

protected:
    explicit Label(const std::string& defaultFont);

private:
    // Lays the text out again (its lines and size); the texture follows when next needed.
    void render();
    const Texture* renderedTexture(RenderBackend& renderer) const;
    std::size_t linesThatFit(RenderBackend& renderer) const;

    std::string text_;
    std::string shown_;
    TextStyle style_;
    Size dimensions_;
    Size textSize_;
    mutable TexturePtr texture_;
    mutable bool textureStale_ = false;
};
using LabelPtr = std::shared_ptr<Label>;

// The score labels: the same machinery with the score font.
class BitmapFontLabel : public Label {
public:
    static constexpr const char* DEFAULT_FONT = "res/fonts/score.ttf";

    static std::shared_ptr<BitmapFontLabel> create(const std::string& text = "",
                                                   const std::string& font = DEFAULT_FONT,
                                                   float fontSize = DEFAULT_FONT_SIZE);
    BitmapFontLabel();
    std::string typeName() const override { return "BitmapFontLabel"; }
};
using BitmapFontLabelPtr = std::shared_ptr<BitmapFontLabel>;

// `text` with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD.
std::string validUtf8(std::string_view text);

} // namespace pf
