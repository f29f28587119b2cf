#pragma once
// One arrow of the move mode's direction announcement, under a board cell.

#include "platform/scene/sprite.hpp"
#include "platform/scene/touch.hpp"

#include <memory>

class SPDirection : public pf::Sprite {
public:
    // Null when the picture "icon_s_arrow.png" is not in the sprite-frame cache.
    static std::shared_ptr<SPDirection> create();

    // Points the arrow the way direction d moves the cells (visible), or hides it for 0; a value
    // past 8 is kept and changes nothing else.
    void setDirection(int d);
    int direction = 0;

private:
    pf::TouchListenerPtr listener_; // dropped by the dispatcher with the arrow
};
using SPDirectionPtr = std::shared_ptr<SPDirection>;
