#pragma once
// Picture frames registered by name on a stand-in texture, so tests can build sprites, buttons and
// cells and read which frame they show without building the art; and the log lines kept since the
// harness started.

#include "platform/base/log.hpp"
#include "platform/scene/sprite_frame.hpp"

#include <string>

namespace testing_support {

inline void addFrame(const std::string& name, pf::Size size = {108, 108}, pf::Size texture = {256, 256}) {
    auto tex = std::make_shared<pf::Texture>();
    tex->width = static_cast<int>(texture.width);
    tex->height = static_cast<int>(texture.height);
    auto frame = std::make_shared<pf::SpriteFrame>();
    frame->name = name;
    frame->texture = tex;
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

// Some kept log line contains `part`.
inline bool logged(const std::string& part) {
    for (const auto& line : pf::Log::recent())
        if (line.find(part) != std::string::npos) return true;
    return false;
}

} // namespace testing_support
