// The layouts laid out by the game's loader for the three visible sizes the resolution policy gives
// (the design, a tall phone, a wide tablet) and placed the way their screens place them: backgrounds
// and dimming cover the screen, every button is on it, the top bar stays pinned to the top, and the
// board and tray keep the geometry the play screens read from "top_left" and "preBlock0..2".

#include "board/play_scene.hpp"
#include "loaded_fixture.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/timeline.hpp"
#include "platform/scene/widgets.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>

namespace {

const pf::Size VISIBLE_SIZES[] = {{984, 1750}, {984, 2132}, {1313, 1750}};

constexpr float PITCH = 107;
constexpr float BOARD = 8 * PITCH;
constexpr float FRAME_MARGIN = 16;  // the board picture's rim around the grid
constexpr float TRAY_REACH = 107;   // half the widest tray piece (a five-bar at 0.4 is 214)
constexpr float SLOT_SPACING = 300; // the tray hit squares are 300 wide
constexpr int STOP_FRAME = 55;      // the play screens' in-game pose
constexpr float BANNER_DROP = 76;   // the move-mode banner hangs this far below the top
constexpr float EPS = 0.01f;

std::string where(const std::string& file, pf::Size v) {
    return file + " at " + std::to_string(int(v.width)) + " x " + std::to_string(int(v.height));
}

void eachNode(pf::Node& n, const std::function<void(pf::Node&)>& visit) {
    for (const auto& child : n.children()) {
        visit(*child);
        eachNode(*child, visit);
    }
}

bool covers(const pf::Rect& r, pf::Size v) {
    return r.minX() <= EPS && r.minY() <= EPS && r.maxX() >= v.width - EPS && r.maxY() >= v.height - EPS;
}

bool onScreen(const pf::Rect& r, pf::Size v) {
    return r.minX() >= -EPS && r.minY() >= -EPS && r.maxX() <= v.width + EPS && r.maxY() <= v.height + EPS;
}

pf::Sprite* spriteShowing(pf::Node& root, const std::string& picture) {
    pf::Sprite* found = nullptr;
    eachNode(root, [&](pf::Node& n) {
        auto* s = dynamic_cast<pf::Sprite*>(&n);
        if (s && !found && s->frameName() == picture) found = s;
    });
    return found;
}

struct Laid {
    pf::NodePtr root;
    pf::TimelinePtr timeline;
};

class ScreensFit : public loaded::Resources {
protected:
    void SetUp() override {
        Resources::SetUp();
        loadSheets();
        scene_ = pf::Scene::create();
        harness.run(scene_);
    }

    // A screen root: content size = visible size, laid out, at the origin, posed on `frame`.
    Laid screen(const std::string& file, pf::Size visible, int frame) {
        Laid l{pf::Layout::load("res/csb/" + file), pf::Timeline::load("res/csb/" + file)};
        EXPECT_TRUE(l.root && l.timeline) << file;
        if (!l.root || !l.timeline) return {};
        scene_->removeAllChildren();
        scene_->addChild(l.root);
        pf::Layout::applySize(*l.root, visible);
        l.timeline->runOn(*l.root);
        l.timeline->gotoFrameAndPause(frame);
        return l;
    }

    // A popup at `position` on the screen, shown, posed on `frame`.
    Laid popup(const std::string& file, pf::Vec2 position, int frame) {
        Laid l{pf::Layout::load("res/csb/" + file), pf::Timeline::load("res/csb/" + file)};
        EXPECT_TRUE(l.root && l.timeline) << file;
        if (!l.root || !l.timeline) return {};
        scene_->addChild(l.root);
        l.root->setPosition(position);
        l.root->setVisible(true);
        l.timeline->runOn(*l.root);
        l.timeline->gotoFrameAndPause(frame);
        return l;
    }

    static void expectButtonsOnScreen(pf::Node& root, pf::Size v, const std::string& at) {
        eachNode(root, [&](pf::Node& n) {
            if (dynamic_cast<pf::Button*>(&n)) {
                EXPECT_TRUE(onScreen(n.worldBoundingBox(), v))
                    << at << ": " << n.name() << " is off the screen";
            }
        });
    }

    static void expectSomethingCovers(pf::Node& root, pf::Size v, const std::string& at) {
        bool covered = false;
        eachNode(root, [&](pf::Node& n) {
            covered |= dynamic_cast<pf::Sprite*>(&n) && n.isVisible() && covers(n.worldBoundingBox(), v);
        });
        EXPECT_TRUE(covered) << at << ": no background covers the screen";
    }

    pf::ScenePtr scene_;
};

struct Geometry {
    pf::Vec2 corner;   // "top_left"
    pf::Vec2 slot[3];  // "preBlock0..2"
    pf::Vec2 badge;    // "Node_s"
    pf::Vec2 boardAt;  // where "game_root" puts its origin
    pf::Vec2 boardOne; // and its (1, 1)
};

std::optional<Geometry> measure(pf::Node& root) {
    Geometry g;
    pf::Node* corner = pf::findNode(&root, "top_left");
    pf::Node* badge = pf::findNode(&root, "Node_s");
    pf::Node* board = pf::findNode(&root, "game_root");
    if (!corner || !badge || !board) return std::nullopt;
    g.corner = corner->worldPosition();
    g.badge = badge->worldPosition();
    g.boardAt = board->convertToWorldSpace({0, 0});
    g.boardOne = board->convertToWorldSpace({1, 1});
    for (int i = 0; i < 3; ++i) {
        pf::Node* slot = pf::findNode(&root, "preBlock" + std::to_string(i));
        if (!slot) return std::nullopt;
        g.slot[i] = slot->worldPosition();
    }
    return g;
}

void expectSamePoint(pf::Vec2 a, pf::Vec2 b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, EPS) << what;
    EXPECT_NEAR(a.y, b.y, EPS) << what;
}

TEST_F(ScreensFit, PlayScreensKeepBoardTrayAndTopBarAtEverySize) {
    for (const char* file : {"MainScene.csb", "MainScene_subsys.csb"}) {
        for (pf::Size v : VISIBLE_SIZES) {
            const std::string at = where(file, v);
            Laid l = screen(file, v, STOP_FRAME);
            ASSERT_TRUE(l.root) << at;
            const auto g = measure(*l.root);
            ASSERT_TRUE(g) << at;

            // The board's space is the world's.
            expectSamePoint(g->boardAt, {0, 0}, at + ": game_root origin");
            expectSamePoint(g->boardOne, {1, 1}, at + ": game_root scale");

            // The board: centred across, its picture's grid on the 107 pitch from the corner.
            EXPECT_NEAR(g->corner.x + BOARD / 2, v.width / 2, EPS) << at;
            pf::Sprite* frame = spriteShowing(*l.root, "board_bg.png");
            ASSERT_NE(frame, nullptr) << at;
            const pf::Rect fb = frame->worldBoundingBox();
            EXPECT_NEAR(fb.minX(), g->corner.x - FRAME_MARGIN, EPS) << at;
            EXPECT_NEAR(fb.maxY(), g->corner.y + FRAME_MARGIN, EPS) << at;
            EXPECT_NEAR(fb.size.width, BOARD + 2 * FRAME_MARGIN, EPS) << at;
            EXPECT_NEAR(fb.size.height, BOARD + 2 * FRAME_MARGIN, EPS) << at;

            // The top bar: pinned to the top edge across the whole width, above the board.
            pf::Sprite* bar = spriteShowing(*l.root, "bar_top.png");
            ASSERT_NE(bar, nullptr) << at;
            const pf::Rect bb = bar->worldBoundingBox();
            EXPECT_NEAR(bb.maxY(), v.height, EPS) << at;
            EXPECT_TRUE(bb.minX() <= EPS && bb.maxX() >= v.width - EPS) << at << ": the bar leaves a gap";
            EXPECT_LE(fb.maxY(), bb.minY() + EPS) << at << ": the board runs under the top bar";
            // The new-best badge covers the best score while it shows: drawn after the bar's labels.
            const auto order = harness.director().drawOrder();
            auto rank = [&](const char* name) {
                return std::find(order.begin(), order.end(), pf::findNode(l.root.get(), name)) -
                       order.begin();
            };
            EXPECT_GT(rank("Node_s"), rank("BitmapFontLabel_1")) << at;
            EXPECT_GT(rank("Node_s"), rank("BitmapFontLabel")) << at;

            // The tray: one row, centred, hit squares apart, every piece on screen and below the board.
            EXPECT_NEAR(g->slot[1].x, v.width / 2, EPS) << at;
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(g->slot[i].y, g->slot[0].y, EPS) << at;
                if (i > 0) {
                    EXPECT_GE(g->slot[i].x - g->slot[i - 1].x, SLOT_SPACING - EPS) << at;
                }
                EXPECT_TRUE(onScreen(
                    {g->slot[i].x - TRAY_REACH, g->slot[i].y - TRAY_REACH, 2 * TRAY_REACH, 2 * TRAY_REACH},
                    v))
                    << at << ": slot " << i;
                EXPECT_LT(g->slot[i].y + TRAY_REACH, fb.minY()) << at << ": slot " << i << " under the board";
            }
            expectSomethingCovers(*l.root, v, at);
            expectButtonsOnScreen(*l.root, v, at);

            // "in" plays on every appearing: it must end where the board was measured.
            l.timeline->play("in", false);
            harness.frames(STOP_FRAME + 2);
            const auto after = measure(*l.root);
            ASSERT_TRUE(after) << at;
            expectSamePoint(after->corner, g->corner, at + ": top_left after in");
            expectSamePoint(after->badge, g->badge, at + ": Node_s after in");
            for (int i = 0; i < 3; ++i)
                expectSamePoint(after->slot[i], g->slot[i], at + ": preBlock after in");
        }
    }
}

TEST_F(ScreensFit, HomeAndLoadingCoverEverySizeWithTheirButtonsOnScreen) {
    for (pf::Size v : VISIBLE_SIZES) {
        Laid home = screen("Home.csb", v, 0);
        ASSERT_TRUE(home.root);
        const auto [first, last] = home.timeline->data().animations.at("in");
        home.timeline->gotoFrameAndPause(last);
        expectSomethingCovers(*home.root, v, where("Home.csb", v));
        expectButtonsOnScreen(*home.root, v, where("Home.csb", v));
        for (const char* art : {"aniad_classic", "aniad_subs"}) {
            pf::Node* n = pf::findNode(home.root.get(), art);
            ASSERT_NE(n, nullptr);
            EXPECT_TRUE(onScreen(n->worldBoundingBox(), v)) << where("Home.csb", v) << ": " << art;
        }

        Laid loading = screen("Loading.csb", v, 0);
        ASSERT_TRUE(loading.root);
        expectSomethingCovers(*loading.root, v, where("Loading.csb", v));
        pf::Node* bar = pf::findNode(loading.root.get(), "LoadingBar");
        ASSERT_NE(bar, nullptr);
        EXPECT_TRUE(onScreen(bar->worldBoundingBox(), v)) << where("Loading.csb", v);
    }
}

// Popups are centred by the screen (visible centre less half their content size), the ad dialog
// sits on the visible centre; their dimming must reach every edge and their buttons stay reachable.
TEST_F(ScreensFit, PopupsDimTheWholeScreenAndKeepTheirButtonsOnIt) {
    const char* const centred[] = {"Gameover.csb",  "Gameover_subsys.csb", "popup_continue.csb",
                                   "popup_set.csb", "popup_tut.csb",       "popup_support.csb"};
    for (pf::Size v : VISIBLE_SIZES) {
        for (const std::string file : centred) {
            const std::string at = where(file, v);
            Laid probe{pf::Layout::load("res/csb/" + file), nullptr};
            ASSERT_TRUE(probe.root) << at;
            const pf::Size content = probe.root->contentSize();
            auto timeline = pf::Timeline::load("res/csb/" + file);
            ASSERT_TRUE(timeline && timeline->hasAnimation("in")) << at;
            scene_->removeAllChildren();
            Laid l = popup(file, {v.width / 2 - content.width / 2, v.height / 2 - content.height / 2},
                           timeline->data().animations.at("in").second);
            ASSERT_TRUE(l.root) << at;
            bool dimmed = false;
            eachNode(*l.root, [&](pf::Node& n) {
                if (dynamic_cast<pf::ColorRect*>(&n)) {
                    dimmed = true;
                    EXPECT_TRUE(covers(n.worldBoundingBox(), v))
                        << at << ": " << n.name() << " leaves an edge lit";
                }
            });
            EXPECT_TRUE(dimmed) << at;
            expectButtonsOnScreen(*l.root, v, at);
        }
        scene_->removeAllChildren();
        Laid dialog = popup("Dialog_adbreak.csb", {v.width / 2, v.height / 2}, 40);
        ASSERT_TRUE(dialog.root);
        eachNode(*dialog.root, [&](pf::Node& n) {
            if (dynamic_cast<pf::ColorRect*>(&n)) {
                EXPECT_TRUE(covers(n.worldBoundingBox(), v)) << where("Dialog_adbreak.csb", v);
            }
        });
    }
}

// The move-mode banner hangs from 76 below the top edge; at rest it stays on the screen and leaves
// the top bar (score, best, pause) readable.
TEST_F(ScreensFit, MoveModeBannerStaysOnScreenBelowTheTopBar) {
    for (pf::Size v : VISIBLE_SIZES) {
        Laid main = screen("MainScene_subsys.csb", v, STOP_FRAME);
        ASSERT_TRUE(main.root);
        pf::Sprite* bar = spriteShowing(*main.root, "bar_top.png");
        ASSERT_NE(bar, nullptr);
        const float barBottom = bar->worldBoundingBox().minY();
        auto timeline = pf::Timeline::load("res/csb/Tut_top.csb");
        ASSERT_TRUE(timeline);
        const auto [first, last] = timeline->data().animations.at("in");
        Laid banner = popup("Tut_top.csb", {v.width / 2, v.height - BANNER_DROP}, (first + last) / 2);
        ASSERT_TRUE(banner.root);
        eachNode(*banner.root, [&](pf::Node& n) {
            if (!dynamic_cast<pf::Sprite*>(&n) || !n.isVisibleInTree()) return;
            const pf::Rect r = n.worldBoundingBox();
            EXPECT_TRUE(onScreen(r, v)) << where("Tut_top.csb", v) << ": " << n.name();
            EXPECT_LE(r.maxY(), barBottom + EPS)
                << where("Tut_top.csb", v) << ": " << n.name() << " covers the bar";
        });
    }
}

} // namespace
