// Contact sheets of every layout file as the game builds it: each file goes through the game's
// own loader, is laid out for the three visible sizes, placed the way its screen places it (over
// the screen it appears on), posed by its own timeline and drawn offscreen with the fixed software
// renderer.
//
//   bg_layout_sheets RESOURCE_ROOT OUT_DIR [LAYOUT.csb...]
//
// writes OUT_DIR/<layout>.png (poses down, the three sizes across, reduced) and every picture at
// full size in OUT_DIR/full/<layout>_<w>x<h>_<pose>.png. Labels the code fills carry the widest
// texts the game sets, so overflowing numbers show. Exits 1 when a file did not load or the
// loader logged a problem.

#include "board/design_size.hpp"
#include "board/rules/board_frame.hpp"
#include "board/rules/tray_rules.hpp"
#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/backend/sdl/sdl_window.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/scene.hpp"
#include "platform/scene/timeline.hpp"
#include "platform/scene/widgets.hpp"
#include "shell/startup_sheets.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pf::NodePtr;
using pf::Size;
using pf::Vec2;

// ---- what is drawn -------------------------------------------------------------------------------

// The visible sizes the resolution policy gives: the design, a tall phone, a wide tablet.
const Size VISIBLE_SIZES[] = {{984, 1750}, {984, 2132}, {1313, 1750}};

constexpr float PITCH = rules::kCellPitch;
constexpr float CELL_SCALE = 0.992f; // board cells
constexpr int MAIN_STOP_FRAME = 55;  // the pose the play screens stand on
constexpr float TUTORIAL_BANNER_DROP = 76;
constexpr float SHEET_SCALE = 0.4f;

// How the screen attaches a layout.
enum class Place {
    Screen,       // content size = visible size, laid out, at the origin
    Centred,      // visible centre − content size ÷ 2, under the play screen's root
    CentredBoard, // the same, under "game_root"
    CentredTop,   // the same, on the screen itself, over everything
    AsLoaded,     // where the file put it, under the root
    TopBanner,    // centred horizontally, 76 below the top edge, under the root
    AdDialog,     // the visible centre, no size term, on the screen
    Badge,        // at the centre of "Node_s"
    Burst,        // on a board cell's centre in "game_root"
    Star,         // on a board cell, in the cell's own space
    Markers,      // the timeline runs on the play screen's three rotate markers
};

struct Pose {
    std::string tag;   // file-name part
    std::string label; // caption
    int frame = 0;
    bool playing = false; // pieces on the board and in the tray, rotate mode on
};

struct Entry {
    std::string file;
    Place place;
    std::string backdrop;    // the screen it appears over ("" for none)
    std::vector<int> extras; // further frames worth seeing
};

const std::vector<Entry>& entries() {
    static const std::vector<Entry> all = {
        {"Loading.csb", Place::Screen, "", {}},
        {"Home.csb", Place::Screen, "", {}},
        {"MainScene.csb", Place::Screen, "", {}},
        {"MainScene_subsys.csb", Place::Screen, "", {}},
        {"ani_cube_dis.csb", Place::Burst, "MainScene.csb", {12, 30}},
        {"ani_pan_good.csb", Place::CentredBoard, "MainScene.csb", {30}},
        {"ani_score.csb", Place::CentredBoard, "MainScene.csb", {20}},
        {"ani_pan_comb.csb", Place::CentredBoard, "MainScene.csb", {30}},
        {"ani_new_best.csb", Place::CentredBoard, "MainScene.csb", {}},
        {"ani_new_best_subsys.csb", Place::CentredBoard, "MainScene_subsys.csb", {}},
        {"ani_new_best_s.csb", Place::Badge, "MainScene.csb", {60}},
        {"ani_new_best_s_subsys.csb", Place::Badge, "MainScene_subsys.csb", {60}},
        {"ani_rotate_loop.csb", Place::Markers, "MainScene.csb", {30}},
        {"ani_star.csb", Place::Star, "MainScene.csb", {12}},
        {"Gameover.csb", Place::Centred, "MainScene.csb", {}},
        {"Gameover_subsys.csb", Place::Centred, "MainScene_subsys.csb", {}},
        {"New_record.csb", Place::AsLoaded, "MainScene.csb", {50}},
        {"popup_continue.csb", Place::Centred, "MainScene.csb", {90}},
        {"popup_set.csb", Place::Centred, "MainScene.csb", {}},
        {"popup_tut.csb", Place::Centred, "MainScene.csb", {}},
        {"popup_support.csb", Place::CentredTop, "MainScene.csb", {}},
        {"Tut_top.csb", Place::TopBanner, "MainScene_subsys.csb", {80}},
        {"Dialog_adbreak.csb", Place::AdDialog, "Home.csb", {40}},
    };
    return all;
}

// The widest texts the game writes into each label.
struct SampleText {
    const char* file;
    const char* node;
    const char* text;
};
const SampleText SAMPLE_TEXTS[] = {
    {"MainScene.csb", "BitmapFontLabel", "12345678"},
    {"MainScene.csb", "BitmapFontLabel_1", "99999999"},
    {"MainScene.csb", "BitmapFontLabel_2", "3"},
    {"MainScene.csb", "BitmapFontLabel_reduce", "-3"},
    {"MainScene_subsys.csb", "BitmapFontLabel", "12345678"},
    {"MainScene_subsys.csb", "BitmapFontLabel_1", "99999999"},
    {"Home.csb", "lb_classic_best", "99999999"},
    {"Home.csb", "lb_subs_best", "99999999"},
    {"ani_pan_good.csb", "BitmapFontLabel", "+219"},
    {"ani_score.csb", "lb_score", "+19"},
    {"ani_pan_comb.csb", "BitmapFontLabel_1", "x5"},
    {"ani_pan_comb.csb", "BitmapFontLabel_2", "+219"},
    {"ani_new_best_s.csb", "BitmapFontLabel", "99999999"},
    {"ani_new_best_s_subsys.csb", "BitmapFontLabel", "99999999"},
    {"Gameover.csb", "BitmapFontLabel_4", "12345678"},
    {"Gameover.csb", "BitmapFontLabel_4_0", "99999999"},
    {"Gameover_subsys.csb", "BitmapFontLabel_4", "12345678"},
    {"Gameover_subsys.csb", "BitmapFontLabel_4_0", "99999999"},
    {"New_record.csb", "BitmapFontLabel_1", "99999999"},
    // What the desktop host answers for the rating text.
    {"popup_support.csb", "Text_3", "Enjoying the blocks? Tell others with a rating!"},
};

// ---- building a picture --------------------------------------------------------------------------

pf::Node* findNamed(pf::Node* node, const std::string& name) {
    if (!node) return nullptr;
    for (const auto& child : node->children()) {
        if (child->name() == name) return child.get();
        if (pf::Node* hit = findNamed(child.get(), name)) return hit;
    }
    return nullptr;
}

// A layout with its own timeline running on it, the sample texts filled in.
std::optional<pf::LoadedLayout> loadLayout(const std::string& file) {
    pf::LoadedLayout out = pf::Layout::loadWithTimeline("res/csb/" + file);
    if (!out.root || !out.timeline) return std::nullopt;
    out.timeline->runOn(*out.root);
    for (const SampleText& s : SAMPLE_TEXTS) {
        if (file != s.file) continue;
        if (auto* label = dynamic_cast<pf::Label*>(findNamed(out.root.get(), s.node))) label->setText(s.text);
    }
    if (file == "ani_pan_good.csb") // the longest praise word
        if (auto* word = dynamic_cast<pf::Sprite*>(findNamed(out.root.get(), "pan_soc_txt_good")))
            word->setSpriteFrame("pan_soc_txt_unbelievable.png");
    if (file == "Loading.csb")
        if (auto* bar = dynamic_cast<pf::LoadingBar*>(findNamed(out.root.get(), "LoadingBar")))
            bar->setPercent(60);
    return out;
}

NodePtr cellSprite(int type, const std::string& look = "") {
    auto cell = pf::Sprite::createWithSpriteFrameName("cube_1_" + std::to_string(type) + look + ".png");
    cell->setAnchorPoint({0.5f, 0.5f});
    return cell;
}

rules::BoardFrame boardFrame(pf::Node& root) {
    pf::Node* corner = findNamed(&root, "top_left");
    const Vec2 tl = corner ? corner->worldPosition() : Vec2{};
    return rules::BoardFrame::fromTopLeft(tl.x, tl.y, PITCH);
}

Vec2 cellCentre(pf::Node& root, int row, int col) {
    const rules::BoardFrame f = boardFrame(root);
    return {f.centreX(col), f.centreY(row)};
}

// A game in progress: a few settled cells, a highlighted row, three tray pieces; with `rotating`,
// the rotate booster is on (the classic screen only has one).
void addPlay(pf::Node& root, bool rotating) {
    pf::Node* board = findNamed(&root, "game_root");
    if (!board) return;
    auto place = [&](int row, int col, int type, const std::string& look) {
        NodePtr cell = cellSprite(type, look);
        cell->setPosition(board->convertToNodeSpace(cellCentre(root, row, col)));
        cell->setScale(CELL_SCALE);
        board->addChild(cell, 8 - row);
    };
    for (int c = 0; c < 8; ++c)
        place(7, c, 3, c == 7 ? "" : "_l");
    for (int r = 0; r < 7; ++r)
        place(r, 0, 1 + r % 6, "");
    place(0, 7, 5, "");
    place(3, 4, 6, "");
    place(4, 4, 2, "");

    // As the tray deals them: origin on the slot's anchor moved by the pose, cells one pitch apart.
    struct TrayPiece {
        int shape;
        int type;
    };
    const TrayPiece tray[3] = {{24, 4}, {30, 2}, {10, 5}};
    for (int slot = 0; slot < 3; ++slot) {
        pf::Node* anchor = findNamed(&root, "preBlock" + std::to_string(slot));
        if (!anchor) continue;
        const rules::ShapeExtent& extent = rules::kShapeExtents[tray[slot].shape];
        const rules::TrayPose pose = rules::trayPose(extent.columnCount, extent.rowCount, PITCH);
        NodePtr piece = pf::Node::create();
        piece->setPosition(board->convertToNodeSpace(anchor->worldPosition()) + Vec2{pose.dx, pose.dy});
        piece->setScale(pose.scale);
        for (int r = 0; r < rules::kShapeGrid; ++r)
            for (int c = 0; c < rules::kShapeGrid; ++c) {
                if (!rules::shapeCell(tray[slot].shape, r, c)) continue;
                NodePtr cell = cellSprite(tray[slot].type);
                cell->setPosition((c - rules::kOriginColumn) * PITCH, (rules::kOriginRow - r) * PITCH);
                piece->addChild(cell, rules::kOriginRow - r);
            }
        board->addChild(piece, 20);
    }
    auto* rotate = dynamic_cast<pf::Button*>(findNamed(&root, "btn_r"));
    if (!rotating || !rotate) return;
    rotate->loadTextures("btn_r_on.png", "btn_r_on.png");
    for (const char* name : {"BitmapFontLabel_2", "BitmapFontLabel_reduce"})
        if (pf::Node* n = findNamed(&root, name)) n->setVisible(true);
}

// Lays a screen root out for the visible size, as the screens do, and poses it.
std::optional<pf::LoadedLayout> screen(const std::string& file, Size visible, int frame) {
    auto loaded = loadLayout(file);
    if (!loaded) return std::nullopt;
    pf::Layout::applySize(*loaded->root, visible);
    loaded->root->setPosition(0, 0);
    loaded->timeline->gotoFrameAndPause(frame);
    return loaded;
}

bool isMain(const std::string& file) {
    return file == "MainScene.csb" || file == "MainScene_subsys.csb";
}

// The scene for one entry, pose and size; false when a file did not load.
bool build(pf::Scene& scene, const Entry& e, const Pose& pose, Size visible) {
    const Vec2 centre{visible.width / 2, visible.height / 2};
    if (e.place == Place::Screen) {
        auto s = screen(e.file, visible, pose.frame);
        if (!s) return false;
        if (pose.playing) addPlay(*s->root, true);
        scene.addChild(s->root);
        return true;
    }

    auto back = screen(e.backdrop, visible, isMain(e.backdrop) ? MAIN_STOP_FRAME : 40);
    if (!back) return false;
    scene.addChild(back->root);
    pf::Node& root = *back->root;
    pf::Node* board = findNamed(&root, "game_root");
    if (isMain(e.backdrop)) addPlay(root, false);

    if (e.place == Place::Markers) {
        for (int i = 0; i < 3; ++i) {
            pf::Node* marker = findNamed(&root, "ani_rotate_loop_" + std::to_string(i));
            auto timeline = pf::Timeline::load("res/csb/" + e.file);
            if (!marker || !timeline) return false;
            marker->setVisible(true);
            timeline->runOn(*marker);
            timeline->gotoFrameAndPause(pose.frame);
        }
        return true;
    }

    auto l = loadLayout(e.file);
    if (!l) return false;
    pf::Node& node = *l->root;
    node.setVisible(true); // the screens show it before playing it
    const Vec2 sized{centre.x - node.contentSize().width / 2, centre.y - node.contentSize().height / 2};
    switch (e.place) {
    case Place::Centred:
        node.setPosition(root.convertToNodeSpace(sized));
        root.addChild(l->root);
        break;
    case Place::CentredBoard:
        if (!board) return false;
        node.setPosition(board->convertToNodeSpace(sized));
        board->addChild(l->root, 200);
        break;
    case Place::CentredTop:
        node.setPosition(sized);
        scene.addChild(l->root, 1400);
        break;
    case Place::AsLoaded:
        root.addChild(l->root);
        break;
    case Place::TopBanner:
        node.setPosition(root.convertToNodeSpace({centre.x, visible.height - TUTORIAL_BANNER_DROP}));
        root.addChild(l->root, 50);
        break;
    case Place::AdDialog:
        node.setPosition(centre);
        scene.addChild(l->root);
        break;
    case Place::Badge: {
        pf::Node* holder = findNamed(&root, "Node_s");
        if (!holder) return false;
        node.setPosition(holder->contentSize().width / 2, holder->contentSize().height / 2);
        holder->addChild(l->root, 201);
        break;
    }
    case Place::Burst:
        if (!board) return false;
        node.setPosition(board->convertToNodeSpace(cellCentre(root, 3, 3)));
        node.setScale(CELL_SCALE);
        board->addChild(l->root, 190);
        break;
    case Place::Star: {
        if (!board) return false;
        NodePtr cell = cellSprite(4);
        cell->setContentSize({108, 108});
        cell->setPosition(board->convertToNodeSpace(cellCentre(root, 2, 5)));
        cell->setScale(CELL_SCALE);
        board->addChild(cell, 6);
        node.setPosition(70, 60);
        node.setScale(2);
        cell->addChild(l->root);
        break;
    }
    case Place::Screen:
    case Place::Markers:
        break;
    }
    l->timeline->gotoFrameAndPause(pose.frame);
    return true;
}

// Text pieces appended in turn: GCC 12 at -O3 sees an overlap that is not there in
// "text" + std::string&& (a false -Wrestrict), and appending is as plain.
std::string joined(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view part : parts)
        out += part;
    return out;
}

std::vector<Pose> posesOf(const Entry& e) {
    std::vector<Pose> poses = {{"f0", "frame 0", 0}};
    auto timeline = pf::Timeline::load("res/csb/" + e.file);
    if (timeline && timeline->hasAnimation("in")) {
        const int last = timeline->data().animations.at("in").second;
        poses.push_back({"in_end", joined({"end of \"in\" (frame ", std::to_string(last), ")"}), last});
    }
    for (int f : e.extras)
        poses.push_back({joined({"f", std::to_string(f)}), joined({"frame ", std::to_string(f)}), f});
    if (isMain(e.file)) poses.push_back({"playing", "frame 55, in play", MAIN_STOP_FRAME, true});
    return poses;
}

// ---- pictures ------------------------------------------------------------------------------------

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

Surface readFrame(pf::SdlRenderer& renderer) {
    const Size size = renderer.outputSize();
    Surface shot(
        SDL_CreateRGBSurfaceWithFormat(0, int(size.width), int(size.height), 32, SDL_PIXELFORMAT_RGBA32));
    if (shot &&
        SDL_RenderReadPixels(renderer.sdl(), nullptr, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch) != 0)
        shot.reset();
    return shot;
}

void caption(SDL_Surface* sheet, TTF_Font* font, const std::string& text, int x, int y) {
    if (!font) return;
    Surface line(TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{235, 235, 240, 255}));
    if (!line) return;
    SDL_Rect at{x, y, line->w, line->h};
    SDL_BlitSurface(line.get(), nullptr, sheet, &at);
}

struct SheetGeometry {
    static constexpr int MARGIN = 14, HEADER = 44, CAPTION = 28;
    int columnWidth(int i) const { return int(std::lround(VISIBLE_SIZES[i].width * SHEET_SCALE)); }
    int cellHeight() const { return int(std::lround(2132 * SHEET_SCALE)); }
    int columnX(int i) const {
        int x = MARGIN;
        for (int k = 0; k < i; ++k)
            x += columnWidth(k) + MARGIN;
        return x;
    }
    int rowY(int row) const { return HEADER + row * (CAPTION + cellHeight() + MARGIN); }
    int width() const { return columnX(3); }
    int height(int rows) const { return rowY(rows); }
};

// ---- the run -------------------------------------------------------------------------------------

class Run {
public:
    Run(fs::path out, TTF_Font* font) : out_(std::move(out)), font_(font) {}

    // One sheet: every pose of the entry at every size. False when something failed.
    bool sheet(const Entry& e) {
        const std::vector<Pose> poses = posesOf(e);
        SheetGeometry g;
        Surface sheet(SDL_CreateRGBSurfaceWithFormat(0, g.width(), g.height(int(poses.size())), 32,
                                                     SDL_PIXELFORMAT_RGBA32));
        if (!sheet) return false;
        SDL_FillRect(sheet.get(), nullptr, SDL_MapRGBA(sheet->format, 38, 38, 46, 255));
        caption(sheet.get(), font_, e.file + (e.backdrop.empty() ? "" : "   (over " + e.backdrop + ")"),
                SheetGeometry::MARGIN, 10);
        bool ok = true;
        for (int i = 0; i < 3; ++i) {
            const Size visible = VISIBLE_SIZES[i];
            if (!useSize(visible)) return false;
            for (std::size_t p = 0; p < poses.size(); ++p) {
                Surface shot = draw(e, poses[p], visible);
                if (!shot) {
                    ok = false;
                    continue;
                }
                const std::string stem = fs::path(e.file).stem().string() + "_" +
                                         std::to_string(int(visible.width)) + "x" +
                                         std::to_string(int(visible.height)) + "_" + poses[p].tag;
                if (IMG_SavePNG(shot.get(), (out_ / "full" / (stem + ".png")).c_str()) != 0) ok = false;
                const int y = g.rowY(int(p));
                caption(sheet.get(), font_,
                        std::to_string(int(visible.width)) + " x " + std::to_string(int(visible.height)) +
                            ", " + poses[p].label,
                        g.columnX(i), y + 2);
                SDL_Rect at{g.columnX(i), y + SheetGeometry::CAPTION, g.columnWidth(i),
                            int(std::lround(visible.height * SHEET_SCALE))};
                SDL_SoftStretchLinear(shot.get(), nullptr, sheet.get(), &at);
            }
        }
        const fs::path file = out_ / (fs::path(e.file).stem().string() + ".png");
        if (IMG_SavePNG(sheet.get(), file.c_str()) != 0) return false;
        std::cout << file.string() << "\n";
        return ok;
    }

private:
    // A renderer of that many pixels (one per design unit), with the sheets loaded into it.
    bool useSize(Size visible) {
        std::string error;
        renderer_.reset();
        pf::SpriteFrameCache::instance().clear();
        pf::TextureCache::instance().clear();
        renderer_ = pf::SdlRenderer::createOffscreen(visible, error);
        if (!renderer_) {
            std::cerr << "layout_contact_sheets: " << error << "\n";
            return false;
        }
        pf::Director::instance().setRenderer(renderer_);
        pf::Director::instance().setDesignResolution(DESIGN_SIZE, pf::ResolutionPolicy::FixedHeight);
        pf::applyFrameSize(visible);
        bool ok = true;
        for (const StartupSheet& s : STARTUP_SHEETS)
            ok &= pf::SpriteFrameCache::instance().addSheet(s.sheet, s.texture);
        return ok;
    }

    Surface draw(const Entry& e, const Pose& pose, Size visible) {
        pf::Director& director = pf::Director::instance();
        auto scene = pf::Scene::create();
        director.runWithScene(scene);
        director.applyPendingScene();
        if (!build(*scene, e, pose, visible)) {
            std::cerr << "layout_contact_sheets: " << e.file << " did not load\n";
            return nullptr;
        }
        director.draw(*renderer_);
        return readFrame(*renderer_);
    }

    fs::path out_;
    TTF_Font* font_;
    std::shared_ptr<pf::SdlRenderer> renderer_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "usage: bg_layout_sheets RESOURCE_ROOT OUT_DIR [LAYOUT.csb...]\n";
        return 2;
    }
    const fs::path out = argv[2];
    std::error_code ec;
    fs::create_directories(out / "full", ec);
    if (ec) {
        std::cerr << "layout_contact_sheets: cannot create " << out << "\n";
        return 1;
    }
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0 || TTF_Init() != 0) {
        std::cerr << "layout_contact_sheets: " << SDL_GetError() << "\n";
        return 1;
    }
    pf::Files& files = pf::Files::instance();
    files.setResourceRoot(argv[1]);
    for (const char* path : {"res", "res/csb", "res/csb2", "res/csb/widget"})
        files.addSearchPath(path);

    int problems = 0;
    pf::Log::setSink([&problems](std::string_view line) {
        if (line.rfind("ERROR:", 0) == 0) ++problems;
        std::cerr << line << "\n";
    });

    TTF_Font* font = TTF_OpenFont(files.fullPath("res/fonts/text.ttf").c_str(), 20);
    bool ok = true;
    {
        Run run(out, font);
        for (const Entry& e : entries()) {
            bool wanted = argc == 3;
            for (int i = 3; i < argc; ++i)
                wanted |= e.file == argv[i];
            if (wanted) ok &= run.sheet(e);
        }
        pf::Director::instance().reset();
        pf::SpriteFrameCache::instance().clear();
        pf::TextureCache::instance().clear();
        pf::Director::instance().setRenderer(nullptr);
    }
    if (font) TTF_CloseFont(font);
    TTF_Quit();
    SDL_Quit();
    if (problems) std::cerr << "layout_contact_sheets: " << problems << " problems logged\n";
    return ok && problems == 0 ? 0 : 1;
}
