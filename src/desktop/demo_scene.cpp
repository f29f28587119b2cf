/*
 * Shows a small self-made screen: it paints block pictures in memory, builds nodes from a JSON
 * string, and ties them to a looping timeline, a tap counter and a draggable tile. The same JSON
 * string is read twice, once for the node tree and once for the timeline, whose tracks refer to
 * that tree's nodes by name. The scene holds the tree in root_ and keeps raw pointers into it,
 * which build() fills and the touch handlers and the dump use. Touches change the counters, and
 * writeDump reports them.
 */
#include "desktop/demo_scene.hpp"

#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/base/audio.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/dump_writer.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/timeline.hpp"
#include "platform/scene/widgets.hpp"

#include <algorithm>
#include <cmath>

namespace desktop {
namespace {

// Tile centres in the layout are 132 apart, so at a pulse's peak, 108 × 1.18 or about 127, a tile
// still clears its resting neighbours.
constexpr int TILE_PX = 108;
constexpr int BUTTON_W = 420, BUTTON_H = 132;

// The demo's screen, in the layout format the game's screens use. The tiles pulse one after the
// other on the "pulse" animation, looped.
constexpr const char* DEMO_LAYOUT = R"({
  "size": [984, 1750],
  "root": {"type": "Node", "name": "demo_root", "children": [
    {"type": "ColorRect", "name": "background", "size": [984, 1750], "color": [232, 238, 246],
     "pin": {"stretch": "both"}},
    {"type": "Text", "name": "title", "position": [492, 1560], "anchor": [0.5, 0.5],
     "text": "blockgame desktop", "fontSize": 72, "color": [44, 52, 72], "pin": {"top": 150, "centerX": true}},
    {"type": "Text", "name": "subtitle", "position": [492, 1470], "anchor": [0.5, 0.5],
     "text": "the platform's own demo", "fontSize": 40, "color": [96, 106, 128],
     "pin": {"top": 260, "centerX": true}},
    {"type": "Node", "name": "tiles", "position": [492, 1220], "pin": {"centerX": true}, "children": [
      {"type": "Sprite", "name": "tile_1", "frame": "demo_tile.png", "position": [-330, 0], "color": [235, 87, 87]},
      {"type": "Sprite", "name": "tile_2", "frame": "demo_tile.png", "position": [-198, 0], "color": [242, 153, 74]},
      {"type": "Sprite", "name": "tile_3", "frame": "demo_tile.png", "position": [-66, 0], "color": [242, 201, 76]},
      {"type": "Sprite", "name": "tile_4", "frame": "demo_tile.png", "position": [66, 0], "color": [39, 174, 96]},
      {"type": "Sprite", "name": "tile_5", "frame": "demo_tile.png", "position": [198, 0], "color": [47, 128, 237]},
      {"type": "Sprite", "name": "tile_6", "frame": "demo_tile.png", "position": [330, 0], "color": [155, 81, 224]}
    ]},
    {"type": "Button", "name": "btn_demo", "position": [492, 900], "anchor": [0.5, 0.5],
     "normal": "demo_button.png", "pressed": "demo_button_pressed.png",
     "title": "Tap me", "titleFontSize": 56, "titleColor": [255, 255, 255], "pin": {"centerX": true}},
    {"type": "Text", "name": "label_taps", "position": [492, 760], "anchor": [0.5, 0.5],
     "text": "taps: 0", "fontSize": 48, "color": [44, 52, 72], "pin": {"centerX": true}},
    {"type": "Sprite", "name": "drag_tile", "frame": "demo_tile.png", "position": [246, 420],
     "color": [47, 128, 237]},
    {"type": "Text", "name": "label_hint", "position": [492, 220], "anchor": [0.5, 0.5],
     "text": "drag the blue tile anywhere", "fontSize": 40, "color": [96, 106, 128],
     "pin": {"bottom": 200, "centerX": true}}
  ]},
  "timeline": {"fps": 60, "duration": 120, "animations": {"pulse": [0, 119]},
    "tracks": [
      {"node": "tile_1", "property": "scale", "keys": [[0, 1], [10, 1.18], [20, 1]]},
      {"node": "tile_2", "property": "scale", "keys": [[0, 1], [15, 1], [25, 1.18], [35, 1]]},
      {"node": "tile_3", "property": "scale", "keys": [[0, 1], [30, 1], [40, 1.18], [50, 1]]},
      {"node": "tile_4", "property": "scale", "keys": [[0, 1], [45, 1], [55, 1.18], [65, 1]]},
      {"node": "tile_5", "property": "scale", "keys": [[0, 1], [60, 1], [70, 1.18], [80, 1]]},
      {"node": "tile_6", "property": "scale", "keys": [[0, 1], [75, 1], [85, 1.18], [95, 1]]}
    ]}
})";

// ---- pictures --------------------------------------------------------------------------------

// How much of pixel (x, y) lies inside a w × h rectangle with corners rounded by r (0..1).
float roundedCoverage(int x, int y, int w, int h, float r) {
    const float px = float(x) + 0.5f, py = float(y) + 0.5f;
    // The nearest point of the rectangle inset by r; only in the corners does it differ from the
    // pixel in both axes. r must not exceed half of w or h, or clamp would get its bounds
    // reversed.
    const float cx = std::clamp(px, r, float(w) - r), cy = std::clamp(py, r, float(h) - r);
    const float d = std::hypot(px - cx, py - cy);
    // A one-pixel ramp smooths the edge. With r 16, pixel (0, 0) is 21.9 from (16, 16) and gets 0,
    // pixel (4, 4) is 16.26 away and gets about 0.24, and pixel (50, 0) is 15.5 away and gets 1.
    return std::clamp(r - d + 0.5f, 0.0f, 1.0f);
}

struct Rgb {
    float r, g, b;
};

// A bevelled rounded block: light top and left rims, dark bottom and right rims.
SDL_Surface* paintBlock(int w, int h, float radius, float rim, Rgb face) {
    // The caller owns the surface and must free it. RGBA32 means the bytes lie in memory as R, G,
    // B, A on either endianness, which the writes to p[0] to p[3] depend on.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    auto* pixels = static_cast<std::uint8_t*>(s->pixels);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            float shade = 1.0f;
            const float fromTop = float(y), fromLeft = float(x);
            const float fromBottom = float(h - 1 - y), fromRight = float(w - 1 - x);
            // The sums settle the corners where a light and a dark rim meet. On the 108-pixel
            // tile, (103, 2) compares 105 with 109 and is light; (106, 2) compares 108 with 106,
            // fails, and turns dark as part of the right rim.
            if (std::min(fromTop, fromLeft) < rim && fromTop + fromLeft < fromBottom + fromRight)
                shade = 1.18f;
            else if (std::min(fromBottom, fromRight) < rim)
                shade = 0.72f;
            // Rows are stepped by pitch, since SDL may pad them beyond w * 4 bytes.
            std::uint8_t* p = pixels + y * s->pitch + x * 4;
            // Capped before the cast: the tile's 235 × 1.18 is about 277, which does not fit a
            // byte.
            p[0] = std::uint8_t(std::min(255.0f, face.r * shade));
            p[1] = std::uint8_t(std::min(255.0f, face.g * shade));
            p[2] = std::uint8_t(std::min(255.0f, face.b * shade));
            p[3] = std::uint8_t(255 * roundedCoverage(x, y, w, h, radius));
        }
    }
    return s;
}

// Takes over the surface and frees it at the end; a null one is accepted, which is why the size is
// passed separately.
void addPicture(const std::string& name, SDL_Surface* surface, int w, int h) {
    auto frame = std::make_shared<pf::SpriteFrame>();
    frame->name = name;
    auto* sdl = dynamic_cast<pf::SdlRenderer*>(&pf::Director::instance().renderer());
    frame->texture = sdl && surface ? sdl->createTexture(surface, name) : nullptr;
    // Reached with another renderer, a null surface, or a texture that could not be made.
    if (!frame->texture) {
        frame->texture = std::make_shared<pf::Texture>(); // sizes and hit tests still work
        frame->texture->width = w;
        frame->texture->height = h;
        frame->texture->path = name;
    }
    frame->rect = {0, 0, float(w), float(h)};
    frame->originalSize = {float(w), float(h)};
    pf::SpriteFrameCache::instance().add(frame);
    if (surface) SDL_FreeSurface(surface);
}

} // namespace

void makeDemoPictures() {
    // The tile is near white so each sprite's colour tints it.
    addPicture(DEMO_TILE, paintBlock(TILE_PX, TILE_PX, 16, 10, {235, 235, 235}), TILE_PX, TILE_PX);
    // Both button pictures share size, radius and rim, so pressing changes the shade and not the
    // outline.
    addPicture(DEMO_BUTTON, paintBlock(BUTTON_W, BUTTON_H, 40, 10, {64, 170, 110}), BUTTON_W, BUTTON_H);
    addPicture(DEMO_BUTTON_PRESSED, paintBlock(BUTTON_W, BUTTON_H, 40, 10, {44, 128, 82}), BUTTON_W,
               BUTTON_H);
}

// ---- the scene -------------------------------------------------------------------------------

std::shared_ptr<DemoScene> DemoScene::create() {
    auto scene = std::make_shared<DemoScene>();
    scene->build();
    return scene;
}

void DemoScene::build() {
    root_ = pf::Layout::loadFromString(DEMO_LAYOUT, "demo layout");
    // After a failed load the scene stays empty, and the members set below stay null; their users
    // test for that.
    if (!root_) return;
    addChild(root_);
    pf::Layout::applySize(*root_, contentSize());

    // Nodes are found by name and type, so renaming one in the layout silently switches off its
    // behaviour here.
    if (auto* button = dynamic_cast<pf::Button*>(root_->findByName("btn_demo")))
        button->addClickEventListener([this](pf::Button&) { onTap(); });
    tapsLabel_ = dynamic_cast<pf::Label*>(root_->findByName("label_taps"));
    dragTile_ = dynamic_cast<pf::Sprite*>(root_->findByName("drag_tile"));
    if (dragTile_) makeDraggable(*dragTile_);

    timeline_ = pf::Timeline::loadFromString(DEMO_LAYOUT, "demo layout");
}

void DemoScene::onEnter() {
    pf::Scene::onEnter();
    if (timeline_ && root_) {
        timeline_->runOn(*root_);
        // Frames 0 to 119 at 60 fps make a loop of about two seconds. The peaks come 15 frames
        // apart, at 10, 25, 40 and so on to 85, and all tiles rest from frame 95 until the loop
        // restarts.
        timeline_->play("pulse", true);
    }
}

void DemoScene::setContentSize(pf::Size size) {
    pf::Scene::setContentSize(size);
    if (root_) pf::Layout::applySize(*root_, size); // the director resized the view
}

void DemoScene::onTap() {
    ++taps_;
    if (tapsLabel_) tapsLabel_->setText("taps: " + std::to_string(taps_));
    pf::Audio::playEffect(DEMO_CLICK_SOUND);
}

// The tile follows the finger from where it was grabbed:
//   idle --began on the tile--> held (lifted: scale 1.1) --moved--> held --ended|cancelled--> idle
void DemoScene::makeDraggable(pf::Sprite& tile) {
    struct Grab {
        pf::Vec2 offset; // finger to tile position, in the parent's space
    };
    // Shared, because onBegan writes the offset and onMoved reads it; separate copies in the two
    // lambdas would not see each other's changes.
    auto grab = std::make_shared<Grab>();
    pf::Sprite* t = &tile;
    pf::TouchListener listener;
    listener.onBegan = [t, grab](pf::Touch& touch) {
        if (!t->worldBoundingBox().containsPoint(touch.location)) return false;
        // Keeps the tile from jumping to centre on the finger. Grabbed at (250, 430) while at
        // (246, 420), the offset is (-4, -10), so a move to (300, 500) puts the tile at (296,
        // 490). All of it is in the parent's space, as setPosition expects.
        grab->offset = t->position() - t->parent()->convertToNodeSpace(touch.location);
        t->setScale(1.1f);
        return true;
    };
    listener.onMoved = [t, grab](pf::Touch& touch) {
        t->setPosition(t->parent()->convertToNodeSpace(touch.location) + grab->offset);
    };
    listener.onEnded = [this, t](pf::Touch&) {
        t->setScale(1.0f);
        ++drops_;
        pf::Audio::playEffect(DEMO_DROP_SOUND);
    };
    // A cancelled drag leaves the tile where it is, without counting a drop or playing the sound.
    listener.onCancelled = [t](pf::Touch&) { t->setScale(1.0f); };
    pf::Director::instance().touches().add(&tile, listener);
}

void DemoScene::writeDump(pf::DumpWriter& out) const {
    out.key("taps").integer(taps_);
    out.key("drops").integer(drops_);
    if (dragTile_) {
        const pf::Vec2 p = dragTile_->worldPosition();
        out.key("dragTile").point(p.x, p.y);
    }
    if (timeline_) out.key("timelineFrame").integer(timeline_->currentFrame());
}

// ---- the application -------------------------------------------------------------------------

bool DemoApplication::start() {
    // Must come before create(), because the layout refers to these pictures by frame name.
    makeDemoPictures();
    pf::Director::instance().runWithScene(DemoScene::create());
    return true;
}

} // namespace desktop
