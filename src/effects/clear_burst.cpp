#include "effects/clear_burst.hpp"

#include "platform/base/log.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/sprite.hpp"
#include "platform/scene/timeline.hpp"

#include <string>

namespace {
constexpr const char* BURST_LAYOUT = "res/csb/ani_cube_dis.csb";
constexpr int BURST_Z = 190; // over the board cells and tray pieces, under the panels
constexpr int BURST_LAST_FRAME = 53;
constexpr float BURST_LIFE = 0.9f; // 54 frames at 60 a second
} // namespace

void playClearBurst(pf::Node& parent, pf::Vec2 position, int type, float scale) {
    auto [burst, timeline] = pf::Layout::loadWithTimeline(BURST_LAYOUT); // parsed once, built per cell
    if (!burst) return; // a missing layout: the cell just vanishes
    if (pf::Node* holder = burst->getChildByName("Node_position"))
        if (auto* picture = dynamic_cast<pf::Sprite*>(holder->getChildByName("cube_dis")))
            picture->setSpriteFrame("cube_dis_" + std::to_string(type) + ".png");
    burst->setPosition(position);
    burst->setScale(scale);
    parent.addChild(burst, BURST_Z);
    if (timeline) {
        timeline->runOn(*burst);
        timeline->gotoFrameAndPlay(0, BURST_LAST_FRAME, false);
    }
    pf::Node* node = burst.get();
    node->unschedule("eliminate1111");
    node->scheduleOnce(
        [node] {
            pf::Log::write("eliminate1111");
            node->removeFromParent();
        },
        BURST_LIFE, "eliminate1111");
}
