// Layout files: every field of the format, edge pinning at the three screen shapes we ship for,
// and files that are missing, broken or hostile.

#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/timeline.hpp"
#include "platform/scene/widgets.hpp"
#include "support/corpora.hpp"
#include "support/frames.hpp"
#include "support/harness.hpp"
#include "support/read_file.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

using testing_support::addFrame;
using testing_support::Harness;
using testing_support::logged;

namespace {

// The fixture files, and the frames they name as if a sheet had been loaded.
void useFixtures() {
    pf::Files::instance().setResourceRoot(BLOCKGAME_SOURCE_DIR "/tests/fixtures/layouts");
    addFrame("icon.png", {30, 40});
    addFrame("btn_n.png", {200, 80});
    addFrame("btn_p.png", {200, 80});
    addFrame("btn_d.png", {200, 80});
    addFrame("bar.png", {300, 20});
}

pf::Node* child(pf::Node& root, const std::string& name) {
    if (pf::Node* n = root.getChildByName(name)) return n;
    for (const auto& c : root.children())
        if (pf::Node* n = child(*c, name)) return n;
    return nullptr;
}

template <class T> T* childAs(pf::Node& root, const std::string& name) {
    return dynamic_cast<T*>(child(root, name));
}

} // namespace

TEST(Layout, AFileBuildsItsTreeWithEveryField) {
    Harness h;
    useFixtures();
    pf::NodePtr root = pf::Layout::load("full.csb");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->name(), "full_root");
    EXPECT_EQ(root->contentSize(), pf::Size(984, 1750));
    EXPECT_EQ(root->anchorPoint(), pf::Vec2(0, 0));
    EXPECT_TRUE(pf::Layout::isLayoutRoot(*root));
    EXPECT_EQ(pf::Layout::designSize(*root), pf::Size(984, 1750));

    auto* sprite = childAs<pf::Sprite>(*root, "sprite");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->typeName(), "Sprite");
    EXPECT_EQ(sprite->frameName(), "icon.png");
    EXPECT_EQ(sprite->contentSize(), pf::Size(30, 40));
    EXPECT_EQ(sprite->position(), pf::Vec2(100, 200));
    EXPECT_EQ(sprite->anchorPoint(), pf::Vec2(0.25f, 0.75f));
    EXPECT_EQ(sprite->scaleX(), 2);
    EXPECT_EQ(sprite->scaleY(), 3);
    EXPECT_EQ(sprite->rotation(), 45);
    EXPECT_EQ(sprite->opacity(), 128);
    EXPECT_EQ(sprite->color(), (pf::Color3B{10, 20, 30}));
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_EQ(sprite->localZOrder(), 5);
    EXPECT_EQ(sprite->tag(), 77);
    EXPECT_TRUE(sprite->isCascadeOpacityEnabled());

    auto* tex = childAs<pf::Sprite>(*root, "tex");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->frameName(), "pic.png");
    EXPECT_EQ(tex->contentSize(), pf::Size(40, 20)) << "size read from the PNG file";
    EXPECT_EQ(tex->scale(), 1.5f);
    EXPECT_EQ(tex->anchorPoint(), pf::Vec2(0.5f, 0.5f));
    EXPECT_FALSE(tex->isCascadeOpacityEnabled());

    auto* dim = childAs<pf::ColorRect>(*root, "dim");
    ASSERT_TRUE(dim);
    EXPECT_EQ(dim->typeName(), "ColorRect");
    EXPECT_EQ(dim->contentSize(), pf::Size(984, 1750));
    EXPECT_EQ(dim->color(), pf::Color3B::black());
    EXPECT_EQ(dim->opacity(), 160);
    EXPECT_EQ(root->children().front().get(), dim) << "z -1 sorts first";

    auto* btn = childAs<pf::Button>(*root, "btn");
    ASSERT_TRUE(btn);
    EXPECT_EQ(btn->typeName(), "Button");
    EXPECT_EQ(btn->normalPicture(), "btn_n.png");
    EXPECT_EQ(btn->pressedPicture(), "btn_p.png");
    EXPECT_EQ(btn->disabledPicture(), "btn_d.png");
    EXPECT_FALSE(btn->isEnabled());
    EXPECT_FALSE(btn->isBright());
    EXPECT_EQ(btn->frameName(), "btn_d.png");
    EXPECT_EQ(btn->titleText(), "OK");
    EXPECT_EQ(btn->titleLabel()->fontSize(), 40);
    EXPECT_EQ(btn->contentSize(), pf::Size(240, 90)) << "an explicit size beats the picture's";
    EXPECT_EQ(btn->titleLabel()->position(), pf::Vec2(120, 45));

    auto* txt = childAs<pf::Label>(*root, "txt");
    ASSERT_TRUE(txt);
    EXPECT_EQ(txt->typeName(), "Text");
    EXPECT_EQ(txt->text(), "Hello");
    EXPECT_EQ(txt->fontName(), "res/fonts/text.ttf");
    EXPECT_EQ(txt->fontSize(), 30);
    EXPECT_EQ(txt->textColor(), (pf::Color3B{255, 0, 0}));
    EXPECT_EQ(txt->color(), pf::Color3B::white()) << "a label's colour is its text's";
    EXPECT_EQ(txt->alignment(), pf::TextAlign::Left);
    EXPECT_EQ(txt->contentSize(), pf::Size(300, 50));
    EXPECT_EQ(txt->outlineWidth(), 2);
    EXPECT_EQ(txt->style().outlineColor, (pf::Color3B{0, 0, 255}));

    auto* score = childAs<pf::BitmapFontLabel>(*root, "score");
    ASSERT_TRUE(score);
    EXPECT_EQ(score->typeName(), "BitmapFontLabel");
    EXPECT_EQ(score->text(), "123");
    EXPECT_EQ(score->fontName(), "res/fonts/score.ttf");
    EXPECT_EQ(score->contentSize(), h.renderer().measureText("123", score->style()));

    auto* bar = childAs<pf::LoadingBar>(*root, "bar");
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->typeName(), "LoadingBar");
    EXPECT_EQ(bar->frameName(), "bar.png");
    EXPECT_EQ(bar->percent(), 40);
    EXPECT_EQ(bar->direction(), pf::LoadingBar::Direction::RightToLeft);

    pf::Node* holder = child(*root, "holder");
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->position(), pf::Vec2(20, 1650));
    ASSERT_TRUE(pf::Layout::pinOf(*holder));
    EXPECT_EQ(pf::Layout::pinOf(*holder)->top, 100);
    ASSERT_TRUE(child(*holder, "inner"));
    EXPECT_EQ(child(*holder, "inner")->scale(), 0.5f);
    EXPECT_FALSE(logged("layout full.csb")) << "the fixture itself is clean";

    auto timeline = pf::Timeline::load("full.csb");
    ASSERT_TRUE(timeline);
    EXPECT_TRUE(timeline->hasAnimation("in"));
    EXPECT_EQ(timeline->durationFrames(), 30);
}

TEST(Layout, PinnedNodesLandOnTheirEdgesAtEveryScreenShape) {
    Harness h;
    useFixtures();
    for (pf::Size size : {pf::Size(984, 1750), pf::Size(984, 2132), pf::Size(1313, 1750)}) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height);
        pf::NodePtr root = pf::Layout::load("pins.csb");
        ASSERT_TRUE(root);
        pf::Layout::applySize(*root, size);
        const float W = size.width, H = size.height;
        EXPECT_EQ(root->contentSize(), size);
        EXPECT_EQ(child(*root, "bg")->position(), pf::Vec2(0, 0));
        EXPECT_EQ(child(*root, "bg")->contentSize(), size);
        EXPECT_EQ(child(*root, "top_left")->position(), pf::Vec2(64, H - 250));
        EXPECT_EQ(child(*root, "top_right")->position(), pf::Vec2(W - 10 - 15, H - 10 - 20));
        EXPECT_EQ(child(*root, "bottom_centre")->position(), pf::Vec2(W / 2 - 100, 100));
        EXPECT_EQ(child(*root, "centre")->position(), pf::Vec2(W / 2, H / 2));
        pf::Node* band = child(*root, "band");
        EXPECT_EQ(band->contentSize(), pf::Size(W - 40, 300));
        EXPECT_EQ(band->position(), pf::Vec2(20, H - 300));
        EXPECT_EQ(child(*band, "band_right")->position(), pf::Vec2(W - 40 - 25, 150))
            << "pinned in its parent";
        EXPECT_EQ(child(*root, "scaled")->position(), pf::Vec2(30, 40)) << "the box counts the scale";
        EXPECT_EQ(child(*root, "free")->position(), pf::Vec2(300, 400));
        EXPECT_EQ(pf::Layout::pinOffset(*child(*root, "top_left")), pf::Vec2(0, H - 1750));
        EXPECT_EQ(pf::Layout::pinOffset(*child(*root, "free")), pf::Vec2(0, 0));
    }
}

TEST(Layout, PinsFollowANewSizeAgainAndAreForgottenWithTheirNode) {
    Harness h;
    useFixtures();
    pf::NodePtr root = pf::Layout::load("pins.csb");
    ASSERT_TRUE(root);
    pf::Layout::applySize(*root, {984, 2132});
    pf::Layout::applySize(*root, {984, 1750});
    EXPECT_EQ(child(*root, "top_left")->position(), pf::Vec2(64, 1500)) << "applying is repeatable";

    // A node born where a pinned one died must not inherit its pin.
    pf::Node* old = child(*root, "top_left");
    const void* address = old;
    root->removeChild(old);
    for (int i = 0; i < 64; ++i) {
        auto fresh = pf::Node::create();
        if (static_cast<const void*>(fresh.get()) != address) continue;
        EXPECT_FALSE(pf::Layout::pinOf(*fresh));
        break;
    }
}

TEST(Layout, AMissingFileGivesNothingAndALogLine) {
    Harness h;
    useFixtures();
    EXPECT_EQ(pf::Layout::load("res/csb/nothing_here.csb"), nullptr);
    EXPECT_TRUE(pf::Log::contains("ERROR: layout not found: res/csb/nothing_here.csb"));
    EXPECT_EQ(pf::Timeline::load("res/csb/nothing_here.csb"), nullptr);
    EXPECT_EQ(pf::Layout::load("../layouts/full.csb"), nullptr) << "names cannot climb out of the root";
}

// On a phone the layouts are assets of the application package: no file on disk, no size or time
// to read, and still a tree.
TEST(Layout, AFileFromTheApplicationPackageBuildsItsTree) {
    Harness h;
    pf::Files& files = pf::Files::instance();
    files.setResourceRoot("");
    const std::string text =
        R"({"root": {"type": "Node", "name": "r", "children": [{"type": "Node", "name": "box"}]}})";
    files.setResourceSource({[](const std::string& path) { return path == "res/csb/packaged.csb"; },
                             [&](const std::string& path) -> std::optional<std::string> {
                                 if (path == "res/csb/packaged.csb") return text;
                                 return std::nullopt;
                             }});
    struct Restore {
        ~Restore() { pf::Files::instance().setResourceSource({}); }
    } restore;
    for (const char* pass : {"read", "again from the parsed file"}) {
        const pf::LoadedLayout loaded = pf::Layout::loadWithTimeline("res/csb/packaged.csb");
        ASSERT_TRUE(loaded.root) << pass;
        EXPECT_NE(loaded.root->getChildByName("box"), nullptr) << pass;
    }
    EXPECT_TRUE(pf::Layout::load("res/csb/packaged.csb"));
}

// One parse serves many builds: each call still gets a tree and timeline of its own, and a file
// that changes or goes away on disk is read again.
TEST(Layout, TreeAndTimelineFromOneParseFollowTheFileOnDisk) {
    Harness h;
    const std::string dir = pf::Files::instance().writableDir();
    pf::Files::instance().setResourceRoot(dir);
    auto write = [&](int x, int duration) {
        ASSERT_TRUE(pf::Files::writeAtomically(
            dir + "burst.csb",
            R"({"root": {"type": "Node", "name": "r", "children": [{"type": "Node", "name": "box", "position": [)" +
                std::to_string(x) + R"(, 0]}]}, "timeline": {"duration": )" + std::to_string(duration) +
                R"(, "animations": {"in": [0, 5]}}})"));
    };
    write(7, 10);
    auto first = pf::Layout::loadWithTimeline("burst.csb");
    auto second = pf::Layout::loadWithTimeline("burst.csb");
    ASSERT_TRUE(first.root && first.timeline && second.root && second.timeline);
    EXPECT_NE(first.root, second.root);
    EXPECT_NE(first.timeline, second.timeline);
    EXPECT_TRUE(pf::Layout::isLayoutRoot(*second.root));
    first.root->getChildByName("box")->setPosition(1, 1);
    EXPECT_EQ(second.root->getChildByName("box")->position(), pf::Vec2(7, 0));
    EXPECT_TRUE(second.timeline->hasAnimation("in"));
    EXPECT_EQ(second.timeline->durationFrames(), 10);

    write(12345, 20);
    auto changed = pf::Layout::loadWithTimeline("burst.csb");
    ASSERT_TRUE(changed.root && changed.timeline);
    EXPECT_EQ(changed.root->getChildByName("box")->position(), pf::Vec2(12345, 0));
    EXPECT_EQ(changed.timeline->durationFrames(), 20);

    ASSERT_TRUE(pf::Files::removeFile(dir + "burst.csb"));
    pf::Log::clearRecent();
    auto gone = pf::Layout::loadWithTimeline("burst.csb");
    EXPECT_FALSE(gone.root);
    EXPECT_FALSE(gone.timeline);
    EXPECT_TRUE(logged("layout not found: burst.csb"));

    ASSERT_TRUE(pf::Files::writeAtomically(dir + "burst.csb", "{\"root\": "));
    EXPECT_FALSE(pf::Layout::loadWithTimeline("burst.csb").root);
    EXPECT_TRUE(logged("layout burst.csb: not valid JSON"));
}

TEST(Layout, BrokenFilesAreRefusedAndBadFieldsAreSkipped) {
    Harness h;
    useFixtures();
    std::string deep = R"({"root": )";
    for (int i = 0; i < 100; ++i)
        deep += R"({"type": "Node", "children": [)";
    deep += "{}";
    for (int i = 0; i < 100; ++i)
        deep += "]}";
    deep += "}";
    std::string wide = R"({"root": {"type": "Node", "children": [)";
    for (std::size_t i = 0; i <= pf::Layout::MAX_NODES; ++i)
        wide += std::string(i ? "," : "") + R"({"type": "Node"})";
    wide += "]}}";

    struct Refused {
        const char* what;
        std::string json;
    };
    const Refused refused[] = {
        {"not JSON", "{\"root\": {\"type\": \"Node\""},
        {"trailing garbage", R"({"root": {"type": "Node"}} x)"},
        {"not an object", R"([{"type": "Node"}])"},
        {"no root", R"({"size": [1, 1]})"},
        {"root not an object", R"({"root": [1, 2]})"},
        {"invalid UTF-8", "{\"root\": {\"type\": \"Node\", \"name\": \"\xC3\x28\"}}"},
        {"NaN", R"({"root": {"type": "Node", "position": [NaN, 0]}})"},
        {"number beyond double", R"({"root": {"type": "Node", "rotation": 1e400}})"},
        {"nested too deep", deep},
        {"too many nodes", wide},
    };
    for (const auto& r : refused) {
        pf::Log::clearRecent();
        EXPECT_EQ(pf::Layout::loadFromString(r.json, "bad.csb"), nullptr) << r.what;
        EXPECT_TRUE(logged("ERROR: layout bad.csb")) << r.what;
    }

    // Wrong types, out-of-range numbers and unknown things cost only the field or the child.
    pf::Log::clearRecent();
    pf::NodePtr root = pf::Layout::loadFromString(R"({"root": {"type": "Node", "name": "r", "children": [
        {"type": "Sprite", "name": "s", "position": "here", "scale": [1], "rotation": 1e39, "opacity": 300,
         "color": [1, 2], "visible": 1, "z": 1.5, "tag": "x", "anchor": null, "size": [-1, 2], "frame": 7},
        {"type": "Gadget", "name": "g", "children": [{"type": "Node", "name": "under_g"}]},
        {"name": "untyped", "pin": {"left": "far", "stretch": "all", "middle": true}, "wobble": 1},
        5,
        {"type": "Node", "name": "dup", "tag": 1},
        {"type": "Node", "name": "dup", "name": "other", "tag": 2, "tag": 3},
        {"type": "Text", "name": "t", "text": "ok", "fontSize": -4, "align": "middle"},
        {"type": "Button", "name": "b", "normal": "no_such_picture.png", "enabled": "yes"}
    ]}})",
                                                  "odd.csb");
    ASSERT_TRUE(root);
    auto* s = childAs<pf::Sprite>(*root, "s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->position(), pf::Vec2(0, 0));
    EXPECT_EQ(s->scale(), 1);
    EXPECT_EQ(s->rotation(), 0);
    EXPECT_EQ(s->opacity(), 255);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(s->localZOrder(), 0);
    EXPECT_EQ(s->tag(), pf::Node::NO_TAG);
    EXPECT_EQ(s->anchorPoint(), pf::Vec2(0.5f, 0.5f));
    EXPECT_EQ(s->contentSize(), pf::Size(0, 0));
    ASSERT_TRUE(child(*root, "g")) << "an unknown type still holds its children";
    EXPECT_TRUE(child(*root, "under_g"));
    ASSERT_TRUE(child(*root, "untyped"));
    EXPECT_FALSE(pf::Layout::pinOf(*child(*root, "untyped")));
    pf::Node* first = child(*root, "dup");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->tag(), 1) << "a repeated node name keeps both nodes; lookups find the first";
    ASSERT_GE(root->children().size(), 5u);
    const pf::Node& second = *root->children()[4];
    EXPECT_EQ(second.name(), "dup") << "a repeated key: the first one counts";
    EXPECT_EQ(second.tag(), 2);
    EXPECT_FALSE(child(*root, "other"));
    EXPECT_EQ(childAs<pf::Label>(*root, "t")->fontSize(), pf::Label::DEFAULT_FONT_SIZE);
    EXPECT_TRUE(childAs<pf::Button>(*root, "b")->isEnabled());
    EXPECT_EQ(root->children().size(), 7u);
    for (const char* part : {"node 's': 'position'", "node 's': 'rotation'", "node 's': 'opacity'",
                             "unknown type 'Gadget'", "unknown field 'wobble'", "unknown pin field 'middle'",
                             "a child that is not an object", "node 't': 'align'", "node 'b': 'enabled'"})
        EXPECT_TRUE(logged(part)) << part;
}

TEST(Layout, TheJsonTestSuiteNeverCrashesTheLoaders) {
    Harness h;
    useFixtures();
    const std::filesystem::path dir = testing_support::jsonTestSuiteDir();
    ASSERT_TRUE(std::filesystem::is_directory(dir)) << "the JSON test suite is missing: " << dir;

    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string bytes = testing_support::readFile(entry.path());
        const std::string name = entry.path().filename().string();
        pf::NodePtr root = pf::Layout::loadFromString(bytes, name);
        if (root) pf::Layout::applySize(*root, {984, 2132});
        auto timeline = pf::Timeline::loadFromString(bytes, name);
        if (timeline && root) {
            timeline->runOn(*root);
            timeline->playRange(0, 10, true);
            timeline->step(1);
        }
        // None of these is a layout; the ones that must be refused as JSON are.
        EXPECT_EQ(root, nullptr) << name;
        if (name.starts_with("n_")) {
            EXPECT_EQ(timeline, nullptr) << name;
        }
        ++files;
    }
    EXPECT_GT(files, 300);
}

#if defined(__SANITIZE_ADDRESS__)
extern "C" std::size_t __sanitizer_get_current_allocated_bytes(); // the sanitizer's own count

// A layout loaded, laid out and animated, then dropped, leaves nothing behind: no entry of a dead
// node is kept (each would hold the node's memory). The fuzz target relies on this, as libFuzzer
// checks every input for a leak only while inputs free all they take.
TEST(Layout, ATreeAndItsTimelineDroppedLeaveNoMemoryBehind) {
    Harness h;
    const std::optional<std::string> text = pf::Files::instance().read("res/csb/Dialog_adbreak.csb");
    ASSERT_TRUE(text.has_value());
    const auto once = [&] {
        pf::NodePtr root = pf::Layout::loadFromString(*text, "leak.csb");
        auto timeline = pf::Timeline::loadFromString(*text, "leak.csb");
        ASSERT_TRUE(root && timeline);
        pf::Layout::applySize(*root, {984, 2132});
        timeline->runOn(*root);
        timeline->playRange(0, 120, true);
        timeline->step(1.0f / 7);
    };
    pf::Log::setQuiet(true);    // the frames it names are in no sheet here: the kept log lines would grow
    for (int i = 0; i < 3; ++i) // what is made once: caches, the director's lists
        once();
    const std::size_t before = __sanitizer_get_current_allocated_bytes();
    for (int i = 0; i < 50; ++i)
        once();
    const std::size_t after = __sanitizer_get_current_allocated_bytes();
    pf::Log::setQuiet(false);
    EXPECT_EQ(after, before);
}
#endif
