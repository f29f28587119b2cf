// Every layout file, read as JSON: the nodes, kinds, animations and frame events the game looks up by
// name, and the rules the screens rely on without looking anything up (uniqueness, reserved names,
// timelines that only touch what they may, popups that clear themselves away).

#include "layout_manifest.hpp"
#include "layout_tree.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace layout_check;
using layout_manifest::BFL;
using layout_manifest::BTN;
using layout_manifest::FileSpec;
using layout_manifest::Need;
using layout_manifest::specs;

namespace {

const std::set<std::string> KNOWN_TYPES = {"Node", "Sprite",          "ColorRect", "Button",
                                           "Text", "BitmapFontLabel", "LoadingBar"};
const std::set<std::string> PROPERTIES = {"position", "scale", "rotation", "opacity",
                                          "visible",  "color", "frame"};
const std::vector<std::string> SCREEN_WIDE = {
    "game_root", "ani_rotate_loop_0", "ani_rotate_loop_1", "ani_rotate_loop_2", "Node_s", "btn_pause"};
// Looked up in the play screen's root after popups are attached, or from the screen.
const std::vector<std::string> ROOT_LOOKUPS = {"top_left",  "preBlock0", "preBlock1",
                                               "preBlock2", "btn_r",     "btn_r_ad"};

bool isMain(const std::string& f) {
    return f == "MainScene.csb" || f == "MainScene_subsys.csb";
}
bool isScreen(const std::string& f) {
    return isMain(f) || f == "Home.csb" || f == "Loading.csb";
}

bool inside(const TreeNode* n, const std::string& ancestor) {
    for (const TreeNode* p = n->parent; p; p = p->parent) {
        if (p->name == ancestor) return true;
    }
    return false;
}

bool insideMarker(const TreeNode* n) {
    for (const TreeNode* p = n->parent; p; p = p->parent) {
        if (p->name.rfind("ani_rotate_loop_", 0) == 0) return true;
    }
    return false;
}

class EveryLayout : public ::testing::TestWithParam<FileSpec> {};

TEST_P(EveryLayout, HasTheNamedNodesKindsAndAnimations) {
    const FileSpec& spec = GetParam();
    LayoutFile f(spec.file);
    ASSERT_TRUE(f.ok()) << spec.file << ": " << f.error();
    const auto& d = f.doc();
    ASSERT_TRUE(d.HasMember("size") && d["size"].IsArray() && d["size"].Size() == 2) << spec.file;

    for (const Need& need : spec.nodes) {
        TreeNode* n = f.byName(need.name);
        ASSERT_NE(n, nullptr) << spec.file << " lacks " << need.name;
        if (need.type == "Label") {
            EXPECT_TRUE(n->type == BFL || n->type == "Text")
                << spec.file << " " << need.name << ": " << n->type;
        } else if (!need.type.empty()) {
            EXPECT_EQ(n->type, need.type) << spec.file << " " << need.name;
        }
        if (!need.within.empty()) {
            EXPECT_TRUE(inside(n, need.within)) << need.name << " not in " << need.within;
        }
    }

    const rapidjson::Value* tl = f.timeline();
    if (!spec.timeline) return;
    ASSERT_NE(tl, nullptr) << spec.file << " has no timeline";
    ASSERT_TRUE(tl->HasMember("fps") && (*tl)["fps"].IsInt() && (*tl)["fps"].GetInt() == 60) << spec.file;
    ASSERT_TRUE(tl->HasMember("duration") && (*tl)["duration"].IsInt()) << spec.file;
    for (const std::string& a : spec.animations) {
        ASSERT_TRUE((*tl)["animations"].HasMember(a.c_str())) << spec.file << " lacks animation " << a;
    }
}

TEST_P(EveryLayout, NodesAreWellFormedAndNamedOnce) {
    const FileSpec& spec = GetParam();
    LayoutFile f(spec.file);
    ASSERT_TRUE(f.ok()) << f.error();
    std::set<std::string> seen;
    for (TreeNode* n : f.all()) {
        EXPECT_TRUE(KNOWN_TYPES.count(n->type))
            << spec.file << ": node '" << n->name << "' of type '" << n->type << "'";
        EXPECT_FALSE(n->name.empty()) << spec.file << ": a " << n->type << " without a name";
        // Default anchors differ between kinds of node; a node with a size says where its anchor is.
        std::vector<double> size = numbers(*n, "size", {0, 0});
        if (size.size() == 2 && (size[0] != 0 || size[1] != 0)) {
            EXPECT_TRUE(n->json->HasMember("anchor"))
                << spec.file << ": " << n->name << " has a size but no anchor";
        }
        // The code names its ad-break dialog "adbreak" and removes the hand by tag 1111.
        EXPECT_NE(n->name, "adbreak") << spec.file;
        if (n->json->HasMember("tag")) {
            EXPECT_NE((*n->json)["tag"].GetInt(), 1111) << spec.file << " " << n->name;
        }
        // The rotate markers repeat the marker layout's own tree, so their insides share names.
        if (insideMarker(n)) continue;
        EXPECT_TRUE(seen.insert(n->name).second) << spec.file << ": '" << n->name << "' twice";
    }
    if (!isMain(spec.file)) {
        for (const std::string& name : SCREEN_WIDE)
            EXPECT_EQ(f.byName(name), nullptr) << spec.file << " has " << name;
        for (const std::string& name : ROOT_LOOKUPS)
            EXPECT_EQ(f.byName(name), nullptr) << spec.file << " has " << name;
    }
}

TEST_P(EveryLayout, TimelineRefersToItsOwnNodesWithinItsLength) {
    const FileSpec& spec = GetParam();
    LayoutFile f(spec.file);
    ASSERT_TRUE(f.ok()) << f.error();
    const rapidjson::Value* tl = f.timeline();
    if (!tl) return;
    const int duration = (*tl)["duration"].GetInt();
    for (const auto& a : (*tl)["animations"].GetObject()) {
        ASSERT_TRUE(a.value.IsArray() && a.value.Size() == 2) << spec.file << " " << a.name.GetString();
        int first = a.value[0].GetInt(), last = a.value[1].GetInt();
        EXPECT_TRUE(0 <= first && first <= last && last < duration) << spec.file << " " << a.name.GetString();
    }
    for (const auto& t : (*tl)["tracks"].GetArray()) {
        std::string node = t["node"].GetString(), prop = t["property"].GetString();
        TreeNode* n = f.byName(node);
        ASSERT_NE(n, nullptr) << spec.file << ": track on missing node " << node;
        EXPECT_TRUE(PROPERTIES.count(prop)) << spec.file << " " << node << "." << prop;
        // The screens own their layout roots: where they sit and whether they show.
        EXPECT_NE(n, f.root()) << spec.file << ": the timeline animates the root";
        // Timeline positions are design positions: keying a pinned node would undo its pinning.
        if (prop == "position") {
            EXPECT_FALSE(n->json->HasMember("pin")) << spec.file << " " << node;
        }
        double previous = -1;
        for (const auto& k : t["keys"].GetArray()) {
            ASSERT_TRUE(k.IsArray() && k.Size() >= 2 && k[0].IsNumber())
                << spec.file << " " << node << "." << prop;
            double frame = k[0].GetDouble();
            EXPECT_GT(frame, previous) << spec.file << " " << node << "." << prop << ": keys out of order";
            EXPECT_LT(frame, duration) << spec.file << " " << node << "." << prop;
            previous = frame;
        }
    }
    if (tl->HasMember("events")) {
        for (const auto& e : (*tl)["events"].GetArray()) {
            EXPECT_TRUE(e[0].IsInt() && e[0].GetInt() >= 0 && e[0].GetInt() < duration && e[1].IsString())
                << spec.file;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, EveryLayout, ::testing::ValuesIn(specs()),
                         [](const ::testing::TestParamInfo<FileSpec>& p) {
                             std::string n = p.param.file.substr(0, p.param.file.find('.'));
                             n.erase(std::remove(n.begin(), n.end(), '_'), n.end());
                             return n;
                         });

TEST(Layouts, TheManifestsTwentyThreeFilesAndNoOthers) {
    EXPECT_EQ(specs().size(), 23u);
    for (const FileSpec& s : specs()) {
        bool found = false;
        readFile(layoutPath(s.file), &found);
        EXPECT_TRUE(found) << s.file;
    }
}

TEST(Layouts, StretchedScreensAreDesignedAtTheDesignSize) {
    for (const FileSpec& s : specs()) {
        if (!isScreen(s.file)) continue;
        LayoutFile f(s.file);
        ASSERT_TRUE(f.ok()) << f.error();
        EXPECT_EQ(f.doc()["size"][0].GetDouble(), 984) << s.file;
        EXPECT_EQ(f.doc()["size"][1].GetDouble(), 1750) << s.file;
    }
}

// Popups and effects the screen shows and never hides again must take themselves away.
TEST(Layouts, UnhiddenPopupsEndWithNothingShowing) {
    for (const FileSpec& s : specs()) {
        if (s.endsEmpty.empty()) continue;
        LayoutFile f(s.file);
        ASSERT_TRUE(f.ok()) << f.error();
        const rapidjson::Value* tl = f.timeline();
        ASSERT_NE(tl, nullptr) << s.file;
        const int last = (*tl)["animations"][s.endsEmpty.c_str()][1].GetInt();
        for (TreeNode* n : f.all()) {
            if (drawsSomething(*n)) {
                EXPECT_FALSE(showsAt(f, *n, last)) << s.file << ": " << n->name << " still shows";
            }
        }
    }
}

// A play rests on the animation's last frame until the next one starts, so every motion keyed in an
// animation must be over by then: a pop-in still half-way there stays half-way for good.
TEST(Layouts, AnimationsEndAtRest) {
    for (const FileSpec& s : specs()) {
        if (s.file == "ani_rotate_loop.csb") continue; // played looped
        LayoutFile f(s.file);
        ASSERT_TRUE(f.ok()) << f.error();
        const rapidjson::Value* tl = f.timeline();
        if (!tl) continue;
        std::set<int> starts;
        for (const auto& a : (*tl)["animations"].GetObject())
            starts.insert(a.value[0].GetInt());
        for (const auto& a : (*tl)["animations"].GetObject()) {
            const int last = a.value[1].GetInt();
            if (starts.count(last + 1)) continue; // the next play takes over at once
            for (const auto& t : (*tl)["tracks"].GetArray()) {
                const std::string node = t["node"].GetString(), prop = t["property"].GetString();
                if (prop == "visible" || prop == "frame") continue; // stepped, never half-way
                const auto end = numberAt(*tl, node, prop, last), after = numberAt(*tl, node, prop, last + 1);
                ASSERT_TRUE(end && after && end->size() == after->size()) << s.file << " " << node;
                for (std::size_t i = 0; i < end->size(); ++i) {
                    EXPECT_NEAR((*end)[i], (*after)[i], 1e-6)
                        << s.file << " " << node << "." << prop << " still moves at the end of "
                        << a.name.GetString() << " (frame " << last << ")";
                }
            }
        }
    }
}

TEST(Layouts, SettingsPopupStartsHidden) {
    LayoutFile f("popup_set.csb");
    ASSERT_TRUE(f.ok()) << f.error();
    EXPECT_FALSE(flag(*f.root(), "visible", true));
}

TEST(Layouts, ContinueCountdownTicksInsideIn) {
    LayoutFile f("popup_continue.csb");
    ASSERT_TRUE(f.ok()) << f.error();
    const rapidjson::Value& tl = *f.timeline();
    const auto& in = tl["animations"]["in"];
    int counts = 0;
    for (const auto& e : tl["events"].GetArray()) {
        if (std::string(e[1].GetString()) != "count") continue;
        ++counts;
        EXPECT_GT(e[0].GetInt(), in[0].GetInt()) << "a tick on the first frame may never be passed";
        EXPECT_LE(e[0].GetInt(), in[1].GetInt());
    }
    EXPECT_GE(counts, 3);
    // No label shows the digits: the timeline itself must switch a picture.
    bool switchesFrame = false;
    for (const auto& t : tl["tracks"].GetArray())
        switchesFrame |= std::string(t["property"].GetString()) == "frame";
    EXPECT_TRUE(switchesFrame);
}

TEST(Layouts, BurstLastsItsFiftyFourFramesAndIsFoundDirectly) {
    LayoutFile f("ani_cube_dis.csb");
    ASSERT_TRUE(f.ok()) << f.error();
    EXPECT_GE((*f.timeline())["duration"].GetInt(), 54);
    TreeNode* holder = nullptr;
    for (TreeNode* c : f.root()->children) {
        if (c->name == "Node_position") holder = c;
    }
    ASSERT_NE(holder, nullptr) << "Node_position must be a direct child";
    bool direct = false;
    for (TreeNode* c : holder->children)
        direct |= c->name == "cube_dis" && c->type == "Sprite";
    EXPECT_TRUE(direct) << "cube_dis must be a direct child of Node_position";
}

TEST(Layouts, LoadingBarIsADirectChildOfADirectChild) {
    LayoutFile f("Loading.csb");
    ASSERT_TRUE(f.ok()) << f.error();
    TreeNode* prog = nullptr;
    for (TreeNode* c : f.root()->children) {
        if (c->name == "Node_prog") prog = c;
    }
    ASSERT_NE(prog, nullptr);
    bool direct = false;
    for (TreeNode* c : prog->children)
        direct |= c->name == "LoadingBar" && c->type == "LoadingBar";
    EXPECT_TRUE(direct);
    // Built before any sheet is loaded: every picture must come from a file.
    for (TreeNode* n : f.all()) {
        if (n->type == "Sprite") {
            EXPECT_TRUE(n->json->HasMember("texture")) << n->name << " needs a sheet";
        }
    }
}

// The marker timeline runs on each marker of the play screen and finds its nodes by name there.
TEST(Layouts, RotateMarkersCarryTheMarkerLayoutsTree) {
    LayoutFile marker("ani_rotate_loop.csb");
    ASSERT_TRUE(marker.ok()) << marker.error();
    const auto& in = (*marker.timeline())["animations"]["in"];
    EXPECT_EQ(in[0].GetInt(), 0) << "frame 0 is the rest pose of a hidden marker";
    std::vector<std::pair<std::string, std::string>> shape;
    for (TreeNode* n : marker.all()) {
        if (n != marker.root()) shape.emplace_back(n->name, n->type);
    }
    ASSERT_FALSE(shape.empty());
    for (const char* file : {"MainScene.csb", "MainScene_subsys.csb"}) {
        LayoutFile f(file);
        ASSERT_TRUE(f.ok()) << f.error();
        for (int i = 0; i < 3; ++i) {
            TreeNode* m = f.byName("ani_rotate_loop_" + std::to_string(i));
            ASSERT_NE(m, nullptr);
            EXPECT_FALSE(flag(*m, "visible", true)) << file << ": markers show only in rotate mode";
            std::vector<std::pair<std::string, std::string>> got;
            std::vector<TreeNode*> stack(m->children.rbegin(), m->children.rend());
            while (!stack.empty()) {
                TreeNode* n = stack.back();
                stack.pop_back();
                got.emplace_back(n->name, n->type);
                stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
            }
            EXPECT_EQ(got, shape) << file << " marker " << i;
        }
    }
}

TEST(Layouts, MoveModeRootHasNoRotateBooster) {
    LayoutFile f("MainScene_subsys.csb");
    ASSERT_TRUE(f.ok()) << f.error();
    EXPECT_EQ(f.byName("btn_r"), nullptr);
    EXPECT_EQ(f.byName("btn_r_ad"), nullptr);
    // Nothing in this mode would ever hide them again.
    for (const char* name : {"BitmapFontLabel_2", "BitmapFontLabel_reduce"}) {
        ASSERT_NE(f.byName(name), nullptr);
        EXPECT_FALSE(flag(*f.byName(name), "visible", true)) << name;
    }
}

} // namespace
