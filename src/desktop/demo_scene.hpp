#pragma once
// The desktop demo, shown until the game's own screens run: a layout with a timeline (a row of
// pulsing tiles), text labels, a button that counts its taps, and a tile the player can drag.
// Its pictures are painted at start-up, so it needs nothing from res/ (sounds play when res/ has
// them).

#include "desktop/app_factory.hpp"
#include "platform/scene/scene.hpp"

#include <memory>
#include <string>

namespace pf {
class Label;
class Sprite;
class Timeline;
} // namespace pf

namespace desktop {

inline constexpr const char* DEMO_TILE = "demo_tile.png";
inline constexpr const char* DEMO_BUTTON = "demo_button.png";
inline constexpr const char* DEMO_BUTTON_PRESSED = "demo_button_pressed.png";
inline constexpr const char* DEMO_CLICK_SOUND = "res/sound/btn_pause.mp3";
inline constexpr const char* DEMO_DROP_SOUND = "res/sound/blockchoose.mp3";

// Puts the demo's pictures into the sprite-frame cache (painted through the SDL renderer when
// it is the one installed; size-only textures otherwise).
void makeDemoPictures();

class DemoScene : public pf::Scene {
public:
    static std::shared_ptr<DemoScene> create();
    std::string className() const override { return "DemoScene"; }
    void writeDump(pf::DumpWriter& out) const override;
    void onEnter() override;
    void setContentSize(pf::Size size) override;

    int taps() const { return taps_; }

private:
    void build();
    void onTap();
    void makeDraggable(pf::Sprite& tile);

    pf::NodePtr root_;
    std::shared_ptr<pf::Timeline> timeline_;
    pf::Label* tapsLabel_ = nullptr;
    pf::Sprite* dragTile_ = nullptr;
    int taps_ = 0;
    int drops_ = 0;
};

class DemoApplication : public DesktopApplication {
protected:
    bool start() override;
};

} // namespace desktop
