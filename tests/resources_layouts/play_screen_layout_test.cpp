// The two play-screen roots as the game reads them: the board and tray geometry under "top_left" and
// "preBlock0..2", the pose the screen stops on (frame 55), and the name search run over the tree as it
// stands once every popup and effect has been attached.

#include "layout_tree.hpp"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <set>

using namespace layout_check;

namespace {

constexpr double PITCH = 107;
constexpr double BOARD = 8 * PITCH;
constexpr double DESIGN_W = 984, DESIGN_H = 1750;
constexpr double STOP_FRAME = 55;

struct Point {
    double x = 0, y = 0;
};

// Where the node's position point is on the design-size screen (root at the origin). Every node on
// the way must be unscaled and unrotated; that is asserted by the callers that rely on it.
Point designPosition(const TreeNode* n) {
    if (!n->parent) return {};
    const TreeNode* p = n->parent;
    Point base = designPosition(p);
    std::vector<double> anchor = numbers(*p, "anchor", {0, 0}), size = numbers(*p, "size", {0, 0});
    std::vector<double> pos = numbers(*n, "position", {0, 0});
    return {base.x - anchor[0] * size[0] + pos[0], base.y - anchor[1] * size[1] + pos[1]};
}

bool plain(const TreeNode* n) {
    std::vector<double> s = numbers(*n, "scale", {1, 1});
    return std::all_of(s.begin(), s.end(), [](double v) { return v == 1; }) &&
           numbers(*n, "rotation", {0})[0] == 0;
}

TreeNode* spriteWithFrame(const LayoutFile& f, const std::string& frame) {
    for (TreeNode* n : f.all()) {
        if (n->type == "Sprite" && n->json->HasMember("frame") && frame == (*n->json)["frame"].GetString())
            return n;
    }
    return nullptr;
}

class PlayScreenRoot : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { ASSERT_TRUE(file.ok()) << file.error(); }
    LayoutFile file{GetParam()};
};

TEST_P(PlayScreenRoot, BoardAndTrayGeometryMatchTheGrid) {
    // The board's world space is read through these nodes: none of them or their parents may scale.
    for (const char* name : {"game_root", "top_left", "preBlock0", "preBlock1", "preBlock2"}) {
        TreeNode* n = file.byName(name);
        ASSERT_NE(n, nullptr) << name;
        for (const TreeNode* p = n; p; p = p->parent)
            EXPECT_TRUE(plain(p)) << name << " under scaled " << p->name;
    }
    const Point tl = designPosition(file.byName("top_left"));
    EXPECT_DOUBLE_EQ(tl.x + BOARD / 2, DESIGN_W / 2) << "board centred";

    // The frame picture's grid starts 16 units in from its top-left corner.
    TreeNode* frame = spriteWithFrame(file, "board_bg.png");
    ASSERT_NE(frame, nullptr);
    const Point fp = designPosition(frame);
    std::vector<double> fa = numbers(*frame, "anchor", {0.5, 0.5}), fs = numbers(*frame, "size", {0, 0});
    EXPECT_DOUBLE_EQ(fp.x - fa[0] * fs[0], tl.x - 16);
    EXPECT_DOUBLE_EQ(fp.y + (1 - fa[1]) * fs[1], tl.y + 16);
    EXPECT_DOUBLE_EQ(fs[0], BOARD + 32);

    // Below the top bar.
    TreeNode* bar = spriteWithFrame(file, "bar_top.png");
    ASSERT_NE(bar, nullptr);
    const double barBottom =
        designPosition(bar).y - numbers(*bar, "anchor", {0.5, 0.5})[1] * numbers(*bar, "size", {0, 0})[1];
    EXPECT_LE(tl.y + 16, barBottom);

    // Slots: one row, centred, 300 apart (the hit squares are 300 wide), with room for the tallest
    // piece (214 units) between the board and the bottom edge.
    Point slot[3];
    for (int i = 0; i < 3; ++i)
        slot[i] = designPosition(file.byName("preBlock" + std::to_string(i)));
    EXPECT_DOUBLE_EQ(slot[1].x, DESIGN_W / 2);
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(slot[i].y, slot[0].y);
        EXPECT_GE(slot[i].x - 107, 0);
        EXPECT_LE(slot[i].x + 107, DESIGN_W);
        EXPECT_GE(slot[i].y - 107, 0);
        EXPECT_LT(slot[i].y + 107, tl.y - BOARD);
        if (i) {
            EXPECT_GE(slot[i].x - slot[i - 1].x, 300);
        }
        // The rotate markers ring their slot.
        const Point m = designPosition(file.byName("ani_rotate_loop_" + std::to_string(i)));
        EXPECT_DOUBLE_EQ(m.x, slot[i].x);
        EXPECT_DOUBLE_EQ(m.y, slot[i].y);
    }
}

// The screen stops the timeline on frame 55 and reads the geometry there; what the file says is what
// the game shows, and "in" may not move what the board is measured from.
TEST_P(PlayScreenRoot, FrameFiftyFiveIsTheFilesOwnPose) {
    const rapidjson::Value* tl = file.timeline();
    ASSERT_NE(tl, nullptr);
    EXPECT_GE((*tl)["duration"].GetInt(), STOP_FRAME + 1);
    const auto& in = (*tl)["animations"]["in"];
    EXPECT_LE(in[1].GetInt(), STOP_FRAME + 0.0);

    std::set<const TreeNode*> measured;
    for (const char* name : {"game_root", "top_left", "preBlock0", "preBlock1", "preBlock2", "Node_s"}) {
        for (const TreeNode* p = file.byName(name); p; p = p->parent)
            measured.insert(p);
    }
    // Shown and hidden by the screen itself.
    const std::set<std::string> codeShown = {"btn_r",
                                             "btn_r_ad",
                                             "BitmapFontLabel_2",
                                             "BitmapFontLabel_reduce",
                                             "ani_rotate_loop_0",
                                             "ani_rotate_loop_1",
                                             "ani_rotate_loop_2",
                                             "game_root",
                                             "Node_s"};
    for (const auto& t : (*tl)["tracks"].GetArray()) {
        const std::string node = t["node"].GetString(), prop = t["property"].GetString();
        const TreeNode* n = file.byName(node);
        ASSERT_NE(n, nullptr) << node;
        EXPECT_FALSE(measured.count(n)) << node << "." << prop << " moves what the board is measured from";
        if (prop == "visible") {
            EXPECT_FALSE(codeShown.count(node)) << node << " visibility belongs to the screen";
            EXPECT_EQ(boolAt(*tl, node, prop, STOP_FRAME), flag(*n, "visible", true)) << node;
        } else if (prop == "frame") {
            ADD_FAILURE() << node << ": no frame track expected on the play screen";
        } else {
            std::vector<double> fallback = prop == "scale"     ? std::vector<double>{1, 1}
                                           : prop == "opacity" ? std::vector<double>{255}
                                           : prop == "color"   ? std::vector<double>{255, 255, 255}
                                                               : std::vector<double>{0, 0};
            std::vector<double> own = numbers(*n, prop.c_str(), fallback);
            std::vector<double> at = *numberAt(*tl, node, prop, STOP_FRAME);
            if (own.size() == 1 && at.size() == 2) own.push_back(own[0]);
            if (at.size() == 1 && own.size() == 2) at.push_back(at[0]);
            ASSERT_EQ(at.size(), own.size()) << node << "." << prop;
            for (std::size_t i = 0; i < at.size(); ++i)
                EXPECT_NEAR(at[i], own[i], 1e-6) << node << "." << prop;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Both, PlayScreenRoot, ::testing::Values("MainScene.csb", "MainScene_subsys.csb"),
                         [](const auto& p) { return p.param == "MainScene.csb" ? "Classic" : "MoveMode"; });

// A play screen as the game assembles it: the root layout under the screen, popups under the root,
// effects under "game_root", the small badge under "Node_s", the rating popup on the screen.
struct AssembledScreen {
    explicit AssembledScreen(bool moveMode) {
        const std::string sub = moveMode ? "_subsys" : "";
        main = load("MainScene" + sub + ".csb");
        for (TreeNode* n : main->all())
            own.emplace(n->name, n); // before anything is attached
        screen.name = "screen";
        attach(&screen, main);
        TreeNode* rootNode = main->root();
        for (std::string f : {"Gameover" + sub, std::string("New_record"), std::string("popup_continue"),
                              std::string(moveMode ? "Tut_top" : "popup_tut"), std::string("popup_set")}) {
            attach(rootNode, load(f + ".csb"));
        }
        TreeNode* boardLayer = findNode(&screen, "game_root");
        for (std::string f : {std::string("ani_pan_good"), std::string("ani_score"),
                              std::string("ani_pan_comb"), "ani_new_best" + sub}) {
            attach(boardLayer, load(f + ".csb"));
        }
        attach(findNode(&screen, "Node_s"), load("ani_new_best_s" + sub + ".csb"));
        attach(&screen, load("popup_support.csb"));
        attach(&screen, load("Dialog_adbreak.csb"));
    }

    LayoutFile* load(const std::string& file) {
        files.push_back(std::make_unique<LayoutFile>(file));
        EXPECT_TRUE(files.back()->ok()) << file << ": " << files.back()->error();
        return files.back().get();
    }
    static void attach(TreeNode* parent, LayoutFile* f) {
        if (parent && f->root()) parent->children.push_back(f->root());
    }

    int count(TreeNode* n, const std::string& name) const {
        int c = n->name == name;
        for (TreeNode* k : n->children)
            c += count(k, name);
        return c;
    }

    TreeNode screen;
    LayoutFile* main = nullptr;
    std::map<std::string, TreeNode*> own; // the root layout's nodes by name
    std::vector<std::unique_ptr<LayoutFile>> files;
};

// The popups' and effects' own labels share the main screen's label names; the screen must still
// find its own first.
TEST(PlayScreenLookup, RootNamesResolveToTheRootLayoutsOwnNodes) {
    for (bool moveMode : {false, true}) {
        AssembledScreen s(moveMode);
        std::vector<std::string> rootNames = {
            "BitmapFontLabel", "BitmapFontLabel_1", "BitmapFontLabel_2", "BitmapFontLabel_reduce",
            "top_left",        "preBlock0",         "preBlock1",         "preBlock2"};
        if (!moveMode) {
            rootNames.push_back("btn_r");
            rootNames.push_back("btn_r_ad");
        }
        for (const std::string& name : rootNames) {
            TreeNode* hit = findNode(s.main->root(), name);
            ASSERT_NE(hit, nullptr) << name;
            EXPECT_EQ(hit, s.own[name])
                << name << " found in " << hit->file << (moveMode ? " (move mode)" : "");
        }
        for (const char* name : {"game_root", "Node_s", "btn_pause", "ani_rotate_loop_0", "ani_rotate_loop_1",
                                 "ani_rotate_loop_2"}) {
            EXPECT_EQ(s.count(&s.screen, name), 1) << name << " must be unique on the screen";
            EXPECT_EQ(findNode(&s.screen, name), s.own[name]) << name;
        }
        EXPECT_EQ(s.count(&s.screen, "adbreak"), 0);
    }
}

// The same search from each popup finds its own buttons and icons.
TEST(PlayScreenLookup, PopupNamesResolveInsideTheirPopup) {
    AssembledScreen s(false);
    struct Case {
        std::string popup, name;
    };
    for (const Case& c : std::vector<Case>{{"popup_set", "btn_close"},
                                           {"popup_set", "btn_rank"},
                                           {"popup_set", "icon_s_voice"},
                                           {"popup_continue", "btn_close"},
                                           {"Gameover", "btn_rank"},
                                           {"New_record", "BitmapFontLabel_1"},
                                           {"ani_new_best_s", "BitmapFontLabel"},
                                           {"ani_pan_comb", "BitmapFontLabel_2"}}) {
        TreeNode* popup = findNode(&s.screen, c.popup);
        ASSERT_NE(popup, nullptr) << c.popup;
        TreeNode* hit = findNode(popup, c.name);
        ASSERT_NE(hit, nullptr) << c.popup << " " << c.name;
        EXPECT_EQ(hit->file, c.popup + ".csb") << c.name;
    }
}

// Home screen names are all searched from the screen, where an ad-break dialog may also sit.
TEST(HomeLookup, EveryNameIsFoundOnceAndInTheHomeLayout) {
    LayoutFile home("Home.csb"), dialog("Dialog_adbreak.csb");
    ASSERT_TRUE(home.ok() && dialog.ok());
    TreeNode screen;
    screen.children = {home.root(), dialog.root()};
    for (TreeNode* n : home.all()) {
        if (n == home.root()) continue;
        EXPECT_EQ(findNode(&screen, n->name), n) << n->name;
        EXPECT_EQ(dialog.byName(n->name), nullptr) << n->name;
    }
}

} // namespace
