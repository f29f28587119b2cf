// Every layout file through the game's own loader and timeline: it builds without a logged problem,
// the screens' name search finds its nodes with the kinds they cast them to, every picture its
// timeline switches to is in a sheet (a node's own missing picture is a logged problem), and every
// animation the game plays runs to its end
// through the real timeline, firing its frame events on the way.

#include "board/play_scene.hpp"
#include "loaded_fixture.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/timeline.hpp"
#include "platform/scene/widgets.hpp"
#include "resources_layouts/layout_manifest.hpp"

#include <typeinfo>

using layout_manifest::FileSpec;

namespace {

std::string resource(const std::string& file) {
    return "res/csb/" + file;
}

// Whether a node is what the screen casts it to.
bool ofKind(pf::Node& n, const std::string& kind) {
    if (kind.empty()) return true;
    if (kind == "Node") return typeid(n) == typeid(pf::Node);
    if (kind == "Sprite") return typeid(n) == typeid(pf::Sprite);
    if (kind == "Button") return dynamic_cast<pf::Button*>(&n) != nullptr;
    if (kind == "LoadingBar") return dynamic_cast<pf::LoadingBar*>(&n) != nullptr;
    if (kind == "BitmapFontLabel") return dynamic_cast<pf::BitmapFontLabel*>(&n) != nullptr;
    if (kind == "Text") return dynamic_cast<pf::Label*>(&n) && !dynamic_cast<pf::BitmapFontLabel*>(&n);
    if (kind == "Label") return dynamic_cast<pf::Label*>(&n) != nullptr;
    ADD_FAILURE() << "unknown kind " << kind;
    return false;
}

bool inside(const pf::Node& n, const std::string& ancestor) {
    for (const pf::Node* p = n.parent(); p; p = p->parent())
        if (p->name() == ancestor) return true;
    return false;
}

class EveryLayout : public loaded::Resources, public ::testing::WithParamInterface<FileSpec> {};

TEST_P(EveryLayout, LoadsCleanlyWithItsNamedNodesAndPictures) {
    const FileSpec& spec = GetParam();
    // The loading screen's own layout is built before the sheets are loaded.
    if (spec.file != "Loading.csb") loadSheets();
    pf::Log::clearRecent();
    pf::NodePtr root = pf::Layout::load(resource(spec.file));
    ASSERT_NE(root, nullptr);
    auto timeline = pf::Timeline::load(resource(spec.file));
    ASSERT_NE(timeline, nullptr);
    EXPECT_TRUE(loaded::loggedErrors().empty()) << spec.file << loaded::joined(loaded::loggedErrors());

    for (const auto& need : spec.nodes) {
        pf::Node* n = pf::findNode(root.get(), need.name);
        ASSERT_NE(n, nullptr) << spec.file << " lacks " << need.name;
        EXPECT_TRUE(ofKind(*n, need.type)) << spec.file << ": " << need.name << " is not a " << need.type;
        if (!need.within.empty()) {
            EXPECT_TRUE(inside(*n, need.within))
                << spec.file << ": " << need.name << " not in " << need.within;
        }
    }
    for (const std::string& animation : spec.animations)
        EXPECT_TRUE(timeline->hasAnimation(animation)) << spec.file << " lacks " << animation;
    EXPECT_EQ(timeline->fps(), 60) << spec.file;
    // A picture a timeline switches to is looked up only when the play gets there.
    for (const auto& track : timeline->data().tracks) {
        if (track.property != pf::TimelineTrack::Property::Frame) continue;
        for (const auto& key : track.keys)
            EXPECT_NE(pf::findPicture(key.frameName), nullptr)
                << spec.file << " " << track.node << " frame " << key.frame << ": " << key.frameName;
    }
}

TEST_P(EveryLayout, EachAnimationPlaysToItsEndWithItsFrameEvents) {
    const FileSpec& spec = GetParam();
    loadSheets();
    auto scene = pf::Scene::create();
    harness.run(scene);
    pf::NodePtr root = pf::Layout::load(resource(spec.file));
    auto timeline = pf::Timeline::load(resource(spec.file));
    ASSERT_TRUE(root && timeline);
    scene->addChild(root);
    root->setVisible(true); // the screens show a layout before they play it
    timeline->runOn(*root);
    std::vector<std::string> fired;
    timeline->setFrameEventCallback([&](const std::string& name) { fired.push_back(name); });

    for (const std::string& animation : spec.animations) {
        SCOPED_TRACE(spec.file + " " + animation);
        const auto [first, last] = timeline->data().animations.at(animation);
        int ended = 0;
        timeline->setAnimationEndCallback(animation, [&] { ++ended; });
        fired.clear();
        timeline->play(animation, false);
        harness.frames(last - first + 2);
        EXPECT_EQ(ended, 1);
        EXPECT_FALSE(timeline->isPlaying());

        std::vector<std::string> expected;
        for (const auto& [frame, name] : timeline->data().events)
            if (frame >= first && frame <= last) expected.push_back(name);
        EXPECT_EQ(fired, expected);

        if (animation == spec.endsEmpty) {
            harness.director().draw(harness.renderer());
            EXPECT_EQ(harness.renderer().lastFrameQuads(), 0u) << "still drawn after " << animation;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryLayout, ::testing::ValuesIn(layout_manifest::specs()),
                         [](const ::testing::TestParamInfo<FileSpec>& p) {
                             std::string n = p.param.file.substr(0, p.param.file.find('.'));
                             std::erase(n, '_');
                             return n;
                         });

} // namespace
