// Labels lay long texts out to their box: word wrap to a set width, lines past its height (or past
// the cap for a box-less label) dropped with an ellipsis. The null renderer measures a glyph of a
// size-10 font as 6 wide and a line as 12 tall, so a 60-wide box holds ten glyphs a line.

#include "platform/backend/null/null_renderer.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/label.hpp"
#include "platform/scene/layout.hpp"
#include "support/harness.hpp"

#include <gtest/gtest.h>

namespace {

std::string numberedLines(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

std::string shown(const std::string& text, pf::Size box) {
    auto label = pf::Label::create("", "", 10);
    label->setDimensions(box);
    label->setText(text);
    return label->shownText();
}

// The null renderer, counting the texts it renders and keeping the last one's style.
struct CountingRenderer : pf::RenderBackend {
    pf::NullRenderer inner;
    int texts = 0;
    pf::TextStyle last;
    pf::TexturePtr loadTexture(const std::string& path) override { return inner.loadTexture(path); }
    pf::TexturePtr renderText(const std::string& utf8, const pf::TextStyle& style) override {
        ++texts;
        last = style;
        return inner.renderText(utf8, style);
    }
    pf::Size measureText(const std::string& utf8, const pf::TextStyle& style) override {
        return inner.measureText(utf8, style);
    }
    void beginFrame(pf::Color4B) override {}
    void drawQuad(const pf::Quad&) override {}
    void endFrame() override {}
};

} // namespace

// Each setter changes what the texture must show; the texture is made once it is needed, with
// everything set by then, and again only after a change.
TEST(Label, ALabelSetUpFieldByFieldRendersItsTextOnceWhenItIsNeeded) {
    testing_support::Harness h;
    auto counting = std::make_shared<CountingRenderer>();
    pf::Director::instance().setRenderer(counting);
    auto label = pf::Label::create("Loading...", "res/fonts/text.ttf", 40);
    label->setTextColor({10, 20, 30});
    label->setAlignment(pf::TextAlign::Center);
    label->enableOutline({0, 0, 0}, 2);
    label->setDimensions({220, 52});
    ASSERT_NE(label->texture(), nullptr);
    EXPECT_EQ(counting->texts, 1);
    EXPECT_EQ(counting->last.outline, 2) << "rendered with the style set last";
    EXPECT_EQ(counting->last.color, (pf::Color3B{10, 20, 30}));
    label->texture();
    EXPECT_EQ(counting->texts, 1) << "kept while nothing changes";
    label->setText("Done");
    ASSERT_NE(label->texture(), nullptr);
    EXPECT_EQ(counting->texts, 2);
}

TEST(Label, LongTextsWrapAndAreCutToTheBox) {
    testing_support::Harness h;
    struct Case {
        const char* what;
        std::string text;
        pf::Size box;
        std::string shown;
    };
    const Case cases[] = {
        {"words wrap to the width", "the quick brown fox jumps", {60, 0}, "the quick\nbrown fox\njumps"},
        {"a line break stays one", "ab\ncd ef", {60, 0}, "ab\ncd ef"},
        {"a word wider than the box breaks",
         "abcdefghijklmnopqrstuvwxyz",
         {60, 0},
         "abcdefghij\nklmnopqrst\nuvwxyz"},
        {"between whole code points",
         "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9",
         {18, 0},
         "\xC3\xA9\xC3\xA9\xC3\xA9\n\xC3\xA9\xC3\xA9"},
        {"three lines fit 36 tall", numberedLines(2000), {60, 36}, "line 0\nline 1\nline 2\xE2\x80\xA6"},
        {"the ellipsis takes the last glyph's place",
         "abcdefghij abcdefghij klm",
         {60, 24},
         "abcdefghij\nabcdefghi\xE2\x80\xA6"},
        {"a box one line tall keeps its line whole", "the quick brown fox", {60, 12}, "the quick brown fox"},
        {"and shows only that line", "12345\n67890", {60, 12}, "12345\xE2\x80\xA6"},
        {"a box lower than a line still shows one", "one two three", {30, 5}, "one two three"},
        {"what fits is not cut", "one\ntwo\nthree", {60, 36}, "one\ntwo\nthree"},
        {"no width: breaks only at line breaks",
         "the quick brown fox jumps",
         {0, 12},
         "the quick brown fox jumps"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(c.text, c.box), c.shown) << c.what;
}

TEST(Label, ABoxLessLabelShowsAtMostSixtyFourLines) {
    testing_support::Harness h;
    const std::string text = numberedLines(2000);
    auto label = pf::Label::create(text, "", 10);
    EXPECT_EQ(label->text(), text) << "the text itself is kept whole";
    const std::string& s = label->shownText();
    EXPECT_EQ(std::count(s.begin(), s.end(), '\n'), 63);
    EXPECT_TRUE(s.ends_with("line 63\xE2\x80\xA6"));
    EXPECT_EQ(label->contentSize(), pf::Size(6 * 8, 12 * 64));
}

TEST(Label, ALayoutBoxWrapsItsTextAndAResizeLaysItOutAgain) {
    testing_support::Harness h;
    auto root = pf::Layout::loadFromString(R"({"root": {"type": "Node", "children": [
        {"type": "Text", "name": "t", "fontSize": 10, "size": [60, 24], "text": "the quick brown fox jumps"},
        {"type": "BitmapFontLabel", "name": "best", "fontSize": 36, "size": [22.32, 43.2], "text": "0"}]}})",
                                           "box.csb");
    ASSERT_TRUE(root);
    auto* label = dynamic_cast<pf::Label*>(root->findByName("t"));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->shownText(), "the quick\nbrown fox\xE2\x80\xA6");
    EXPECT_EQ(label->contentSize(), pf::Size(60, 24));
    label->setDimensions({120, 24});
    EXPECT_EQ(label->shownText(), "the quick brown fox\njumps");

    // A score's box is the size of one digit: the score grows past it on its one line.
    auto* best = dynamic_cast<pf::Label*>(root->findByName("best"));
    ASSERT_TRUE(best);
    best->setText("1234567");
    EXPECT_EQ(best->shownText(), "1234567");
}
