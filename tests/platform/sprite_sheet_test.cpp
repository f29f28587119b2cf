// Sprite sheets: frames by name from a sheet beside its texture, and sheets that are missing,
// broken or name rectangles outside their texture.

#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "support/corpora.hpp"
#include "support/frames.hpp"
#include "support/harness.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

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
        "huge.png": {"rect": [0, 0, 1e300, 1]}, "text.png": {"rect": "all"}, "bare.png": 3}})"));
    EXPECT_TRUE(pf::SpriteFrameCache::instance().get("ok.png"));
    for (const char* name :
         {"wide.png", "low.png", "negative.png", "short.png", "huge.png", "text.png", "bare.png"}) {
        EXPECT_FALSE(pf::SpriteFrameCache::instance().get(name)) << name;
        EXPECT_TRUE(logged(std::string("bad frame ") + name)) << name;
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
