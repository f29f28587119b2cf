#pragma once
// A progress bar: its picture shown from one edge up to `percent` (0..100) of its width.

#include "platform/scene/sprite.hpp"

namespace pf {

class LoadingBar : public Sprite {
public:
    enum class Direction { LeftToRight, RightToLeft }; // the edge the bar grows from

    static std::shared_ptr<LoadingBar> create(const std::string& picture = "", float percent = 100);
    std::string typeName() const override { return "LoadingBar"; }

    // A sprite frame name, else a texture file. False (and the picture kept) when neither exists.
    bool loadTexture(const std::string& picture);
    // Clamped to 0..100; NaN counts as 0.
    void setPercent(float percent);
    float percent() const { return percent_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction direction() const { return direction_; }

protected:
    Rect drawnPart(Rect full) const override;

private:
    float percent_ = 100;
    Direction direction_ = Direction::LeftToRight;
};
using LoadingBarPtr = std::shared_ptr<LoadingBar>;

} // namespace pf
