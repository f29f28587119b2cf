#pragma once
// Picture frames the cell code asks for, registered without textures, so tests can read which
// frame a sprite shows without building the art.

#include "platform/scene/sprite_frame.hpp"

#include <string>

namespace testing_support {

inline void addFrame(const std::string& name, pf::Size size = {108, 108}) {
    auto frame = std::make_shared<pf::SpriteFrame>();
    frame->name = name;
    frame->rect = {0, 0, size.width, size.height};
    frame->originalSize = size;
    pf::SpriteFrameCache::instance().add(frame);
}

inline void addCellFrames() {
    addFrame("cube_1_0.png");
    for (int t = 1; t <= 6; ++t) {
        const std::string base = "cube_1_" + std::to_string(t);
        addFrame(base + ".png");
        addFrame(base + "_l.png");
        addFrame(base + "_s.png");
        addFrame("cube_dis_" + std::to_string(t) + ".png");
    }
}

} // namespace testing_support
