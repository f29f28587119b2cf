#include "movemode/sp_direction.hpp"

#include "movemode/rules/shift.hpp"
#include "platform/scene/director.hpp"

namespace {
constexpr const char* ARROW_FRAME = "icon_s_arrow.png";
}

std::shared_ptr<SPDirection> SPDirection::create() {
    pf::SpriteFramePtr frame = pf::SpriteFrameCache::instance().get(ARROW_FRAME);
    if (!frame) return nullptr;
    auto arrow = std::make_shared<SPDirection>();
    arrow->setSpriteFrame(frame);
    // It takes every touch without keeping it from anything: the arrows never change the input.
    pf::TouchListener listener;
    listener.swallowTouches = false;
    listener.onBegan = [](pf::Touch&) { return true; };
    arrow->listener_ = pf::Director::instance().touches().add(arrow.get(), std::move(listener));
    arrow->setDirection(rules::DirectionNone);
    return arrow;
}

void SPDirection::setDirection(int d) {
    direction = d;
    if (d > 8) return;
    if (d <= rules::DirectionNone) {
        setRotation(0);
        setVisible(false);
        return;
    }
    setVisible(true);
    setRotation(rules::directionLook(d).arrowRotation);
}
