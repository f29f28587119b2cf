/*
 * Draws a sprite cut to a share of its width by overriding drawnPart, which works from the current
 * percent_ and direction_ at each call.
 */
#include "platform/scene/loading_bar.hpp"

#include "platform/scene/widgets.hpp"

#include <algorithm>

namespace pf {

std::shared_ptr<LoadingBar> LoadingBar::create(const std::string& picture, float percent) {
    auto bar = std::make_shared<LoadingBar>();
    if (!picture.empty()) bar->loadTexture(picture);
    bar->setPercent(percent);
    return bar;
}

bool LoadingBar::loadTexture(const std::string& picture) {
    SpriteFramePtr frame = findPicture(picture);
    if (!frame) return false;
    setSpriteFrame(frame);
    return true;
}

void LoadingBar::setPercent(float percent) {
    percent_ = percent >= 0 ? std::min(percent, 100.0f) : 0; // NaN fails the comparison
}

Rect LoadingBar::drawnPart(Rect full) const {
    const float w = full.size.width * percent_ / 100;
    // With full starting at x 10, 200 wide, and 25 percent, w is 50 and x is 10 left to right or
    // 160 right to left.
    const float x = direction_ == Direction::LeftToRight ? full.minX() : full.maxX() - w;
    return {x, full.minY(), w, full.size.height};
}

} // namespace pf
