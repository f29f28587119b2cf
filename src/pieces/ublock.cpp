#include "pieces/ublock.hpp"

#include "effects/clear_burst.hpp"

std::shared_ptr<UBlock> UBlock::create() {
    return std::make_shared<UBlock>();
}

UBlock::UBlock() {
    setContentSize({SIZE, SIZE});
    setCascadeOpacityEnabled(true); // fading the cell fades its picture
    auto pic = pf::Sprite::createWithSpriteFrameName("cube_1_1.png");
    pic->setPosition(SIZE / 2, SIZE / 2);
    picture = pic.get();
    addChild(pic);
}

std::string UBlock::pictureFor(int code) {
    const int type = code / 10;
    switch (code % 10) {
    case LOOK_GHOST:
        return "cube_1_0.png";
    case LOOK_COMPLETE:
        return "cube_1_" + std::to_string(type) + "_l.png";
    case LOOK_PREVIEW:
        return "cube_1_" + std::to_string(type) + "_s.png";
    default:
        return "cube_1_" + std::to_string(type) + ".png";
    }
}

void UBlock::showPicture() {
    picture->setSpriteFrame(pictureFor(data));
}

void UBlock::initWithData(int code) {
    marked = false;
    data = originData = code;
    baseColor = code % 10;
    showPicture();
}

// A drag re-lights every board cell on each move; an unchanged code keeps its picture.
void UBlock::setBlockColor(int color) {
    setBlockColor1(data / 10 * 10 + color);
}

void UBlock::setBlockColor1(int code) {
    if (code == data) return;
    data = code;
    showPicture();
}

void UBlock::eliminate() {
    if (pf::Node* p = parent()) playClearBurst(*p, position(), getType(), tunables::SETTLED_SCALE);
    removeFromParent();
}

void UBlock::eliminate(float delay) {
    // The timer lives on the cell: removing the cell first cancels its pending clear too.
    scheduleOnce([this] { eliminate(); }, delay, "eliminate");
}
