// Sprite sheets: frames by name from a sheet beside its texture, and sheets that are missing,
// broken or name rectangles outside their texture.

#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "support/corpora.hpp"
#include "support/frames.hpp"
#include "support/harness.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using testing_support::Harness;
using testing_support::logged;

namespace {

// A 40 × 20 picture (tests/fixtures/layouts/pic.png) and sheets beside it in a fresh folder.
struct Sheets {
    Harness h;
    std::string dir = h.dataDir() + "/sheets/";

    Sheets() {
        std::filesystem::create_directories(dir);
        std::filesystem::copy_file(BLOCKGAME_SOURCE_DIR "/tests/fixtures/layouts/pic.png", dir + "pic.png");
        pf::Files::instance().setResourceRoot(h.dataDir());
        pf::SpriteFrameCache::instance().clear();
        pf::TextureCache::instance().clear();
    }
    bool add(const std::string& name, const std::string& json) {
        pf::Files::writeAtomically(dir + name, json);
        return pf::SpriteFrameCache::instance().addSheet("sheets/" + name);
    }
};

} // namespace

TEST(SpriteSheet, FramesComeFromTheTextureBesideTheSheet) {
    Sheets s;
    ASSERT_TRUE(s.add("a.plist", R"({"texture": "pic.png", "frames": {
        "left.png": {"rect": [0, 0, 20, 20]}, "right.png": {"rect": [20, 0, 20, 20]}}})"));
    auto right = pf::SpriteFrameCache::instance().get("right.png");
    ASSERT_TRUE(right);
    EXPECT_EQ(right->rect.origin.x, 20);
    EXPECT_EQ(right->texture->width, 40);
    EXPECT_EQ(right->texture, pf::SpriteFrameCache::instance().get("left.png")->texture)
        << "one texture, cached";
    EXPECT_FALSE(pf::SpriteFrameCache::instance().get("nothing.png"));

    // A sheet in parts: a frame may name a texture of its own beside the sheet.
    std::filesystem::copy_file(s.dir + "pic.png", s.dir + "part.png");
    ASSERT_TRUE(s.add("b.plist", R"({"texture": "pic.png", "frames": {
        "mine.png": {"rect": [0, 0, 20, 20]}, "apart.png": {"rect": [20, 0, 20, 20], "texture": "part.png"}}})"));
    EXPECT_EQ(pf::SpriteFrameCache::instance().get("mine.png")->texture, right->texture);
    const pf::SpriteFramePtr apart = pf::SpriteFrameCache::instance().get("apart.png");
    ASSERT_TRUE(apart);
    EXPECT_EQ(apart->texture->path, "sheets/part.png");
    EXPECT_EQ(apart->rect.origin.x, 20);
}

TEST(SpriteSheet, BadSheetsAndFramesAreRefusedWithALogLine) {
    Sheets s;
    struct Case {
        const char* what;
        std::string json;
        const char* log;
    };
    const Case refused[] = {
        {"not JSON", "{\"frames\": ", "malformed"},
        {"no frames", R"({"texture": "pic.png"})", "malformed"},
        {"no texture named", R"({"frames": {}})", "names no texture"},
        {"texture missing", R"({"texture": "gone.png", "frames": {}})", "texture not found"},
        {"invalid UTF-8", "{\"texture\": \"pic.png\", \"frames\": {\"\xC3\x28\": {}}}", "malformed"},
        // Found by fuzz_sprite_sheet: a recursive parse ran out of stack.
        {"nested 100,000 deep", std::string(100000, '['), "malformed"},
    };
    for (const auto& c : refused) {
        pf::Log::clearRecent();
        EXPECT_FALSE(s.add("bad.plist", c.json)) << c.what;
        EXPECT_TRUE(logged(c.log)) << c.what;
    }
    EXPECT_FALSE(pf::SpriteFrameCache::instance().addSheet("sheets/never_written.plist"));

    // A bad frame costs only that frame.
    pf::Log::clearRecent();
    EXPECT_TRUE(s.add("mixed.plist", R"({"texture": "pic.png", "frames": {
        "ok.png": {"rect": [0, 0, 40, 20]},
        "wide.png": {"rect": [10, 0, 40, 20]}, "low.png": {"rect": [0, 5, 10, 20]},
        "negative.png": {"rect": [-1, 0, 4, 4]}, "short.png": {"rect": [0, 0, 4]},
        "huge.png": {"rect": [0, 0, 1e300, 1]}, "text.png": {"rect": "all"}, "bare.png": 3,
        "lost.png": {"rect": [0, 0, 4, 4], "texture": "gone.png"}, "odd.png": {"rect": [0, 0, 4, 4], "texture": 7}}})"));
    EXPECT_TRUE(pf::SpriteFrameCache::instance().get("ok.png"));
    for (const char* name : {"wide.png", "low.png", "negative.png", "short.png", "huge.png", "text.png",
                             "bare.png", "lost.png", "odd.png"}) {
        EXPECT_FALSE(pf::SpriteFrameCache::instance().get(name)) << name;
        EXPECT_TRUE(logged(std::string("bad frame ") + name)) << name;
    }
}

namespace {

// The quads a draw hands the back end.
struct QuadCatcher final : pf::RenderBackend {
    pf::TexturePtr loadTexture(const std::string&) override { return nullptr; }
    pf::TexturePtr renderText(const std::string&, const pf::TextStyle&) override { return nullptr; }
    pf::Size measureText(const std::string&, const pf::TextStyle&) override { return {}; }
    void beginFrame(pf::Color4B) override {}
    void drawQuad(const pf::Quad& q) override { quads.push_back(q); }
    void endFrame() override {}
    std::vector<pf::Quad> quads;
};

} // namespace

// A packer trims transparent borders and may store a picture smaller than it is drawn: the sheet
// gives the drawn size and where the stored pixels go in it (from the top-left).
TEST(SpriteSheet, TrimmedAndSmallerStoredFramesDrawWhereTheWholePictureWould) {
    Sheets s;
    pf::Log::clearRecent();
    ASSERT_TRUE(s.add("placed.plist", R"({"texture": "pic.png", "frames": {
        "trimmed.png": {"rect": [0, 0, 20, 10], "size": [40, 30], "placed": [10, 5, 20, 10]},
        "half.png": {"rect": [20, 0, 20, 20], "size": [40, 40]},
        "inside.png": {"rect": [0, 0, 5, 5], "size": [5, 5], "placed": [1, 0, 5, 5]},
        "zero.png": {"rect": [0, 0, 5, 5], "size": [0, 5]}}})"));
    struct Case {
        const char* frame;
        pf::Size content; // the node's size: the drawn size, or a layout's own
        pf::Rect drawn;   // node space, y up
    };
    const Case cases[] = {
        {"trimmed.png", {40, 30}, {10, 15, 20, 10}}, // 5 from the top of 30 is 15..25 from the bottom
        {"trimmed.png", {80, 60}, {20, 30, 40, 20}}, // a layout twice the size scales the placement
        {"half.png", {40, 40}, {0, 0, 40, 40}},
    };
    for (const Case& c : cases) {
        auto sprite = pf::Sprite::createWithSpriteFrameName(c.frame);
        ASSERT_TRUE(sprite) << c.frame;
        EXPECT_EQ(sprite->contentSize(), pf::SpriteFrameCache::instance().get(c.frame)->originalSize)
            << c.frame << " takes the drawn size, not the stored one";
        sprite->setContentSize(c.content);
        QuadCatcher catcher;
        sprite->draw(catcher, pf::Affine{}, 255, {});
        ASSERT_EQ(catcher.quads.size(), 1u) << c.frame;
        const pf::Quad& q = catcher.quads[0];
        EXPECT_EQ(q.corners[0], (pf::Vec2{c.drawn.minX(), c.drawn.minY()})) << c.frame;
        EXPECT_EQ(q.corners[2], (pf::Vec2{c.drawn.maxX(), c.drawn.maxY()})) << c.frame;
        EXPECT_EQ(q.source, pf::SpriteFrameCache::instance().get(c.frame)->rect) << c.frame;
    }
    EXPECT_EQ(pf::SpriteFrameCache::instance().get("half.png")->originalSize, (pf::Size{40, 40}));
    // A placement outside its box, or a box of no size, costs that frame.
    for (const char* bad : {"inside.png", "zero.png"}) {
        EXPECT_FALSE(pf::SpriteFrameCache::instance().get(bad)) << bad;
        EXPECT_TRUE(logged(std::string("bad size or placement of frame ") + bad)) << bad;
    }
}

TEST(SpriteSheet, TheJsonTestSuiteAndDeepNestingAreRefusedWithoutACrash) {
    Sheets s;
    const auto dir = testing_support::jsonTestSuiteDir();
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << "the JSON test suite is missing: " << dir;
    const auto files = testing_support::readCorpus(dir);
    ASSERT_GT(files.size(), 300u);
    for (const auto& f : files)
        EXPECT_FALSE(s.add("corpus.plist", f.bytes)) << f.name << ": none of them is a sheet";

    // Deep inside an otherwise good sheet: the whole sheet is refused, nothing is added.
    pf::Log::clearRecent();
    pf::SpriteFrameCache::instance().clear();
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_FALSE(s.add("deep.plist", R"({"texture": "pic.png", "frames": {"a.png": {"rect": [0, 0, 1, 1]},
        "b.png": {"rect": )" + deep + "}}}"));
    EXPECT_TRUE(logged("nested deeper than 64 levels"));
    EXPECT_TRUE(pf::SpriteFrameCache::instance().names().empty());
}
