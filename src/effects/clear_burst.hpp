#pragma once
// The burst a cleared cell leaves behind: the layout "res/csb/ani_cube_dis.csb" in the cell's
// colour, played once where the cell was at `scale` (the settled cell's) and removed 0.9 s later.

#include "platform/base/geometry.hpp"
#include "platform/scene/node.hpp"

void playClearBurst(pf::Node& parent, pf::Vec2 position, int type, float scale);
