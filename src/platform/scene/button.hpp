#pragma once
// A push button with normal, pressed and disabled pictures, enabled and bright states and an
// optional title. It listens to touches itself while it is in the running scene:
//
//   idle --began inside, enabled, visible--> held (pressed picture while the finger is inside)
//   held --moved--> held                     (Moved)
//   held --ended inside, still enabled--> idle (Ended, then the click callback)
//   held --ended outside | cancelled--> idle   (Canceled)
//
// A disabled or hidden button does not claim the touch, so it reaches whatever is behind.

#include "platform/scene/label.hpp"
#include "platform/scene/node.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "platform/scene/touch.hpp"

#include <functional>
#include <string>

namespace pf {

class Button : public Node {
public:
    enum class TouchEventType { Began, Moved, Ended, Canceled };
    using ClickCallback = std::function<void(Button&)>;
    using TouchCallback = std::function<void(Button&, TouchEventType)>;

    // Pictures are sprite-frame names, or texture files when the name is not in the cache.
    static std::shared_ptr<Button> create(const std::string& normal = "", const std::string& pressed = "",
                                          const std::string& disabled = "");
    Button();
    std::string typeName() const override { return "Button"; }

    // An empty name leaves that picture as it is; an unknown one logs and keeps it too.
    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled = "");
    void loadTextureNormal(const std::string& picture); // also sets the content size to its size
    void loadTexturePressed(const std::string& picture);
    void loadTextureDisabled(const std::string& picture);
    const std::string& normalPicture() const { return normal_.name; }
    const std::string& pressedPicture() const { return pressed_.name; }
    const std::string& disabledPicture() const { return disabled_.name; }
    // The picture drawn now ("" when it has none).
    std::string frameName() const;

    void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // Not bright: drawn with the disabled picture, or greyed when it has none.
    void setBright(bool bright) { bright_ = bright; }
    bool isBright() const { return bright_; }
    bool isPressed() const { return held_; }

    void setTitleText(const std::string& text);
    std::string titleText() const;
    void setTitleFontName(const std::string& font);
    void setTitleFontSize(float size);
    void setTitleColor(Color3B color);
    Label* titleLabel() const { return title_.get(); }

    // One callback of each kind; adding another replaces it.
    void addClickEventListener(ClickCallback callback) { click_ = std::move(callback); }
    void addTouchEventListener(TouchCallback callback) { touch_ = std::move(callback); }
    // The world point lies inside the button's content rectangle.
    bool hitTest(Vec2 world) const;

    void setContentSize(Size s) override;
    void onEnter() override;
    void onExit() override;
    void draw(RenderBackend& renderer, const Affine& world, std::uint8_t opacity, Color3B color) override;

private:
    struct Picture {
        std::string name;
        SpriteFramePtr frame;
    };
    static bool load(Picture& picture, const std::string& name);
    const Picture* shownPicture(bool& greyed) const;
    bool onBegan(Touch& touch);
    void onMoved(Touch& touch);
    void onEnded(Touch& touch);
    void onCancelled();
    void notify(TouchEventType type);
    Label& title();

    Picture normal_, pressed_, disabled_;
    bool enabled_ = true;
    bool bright_ = true;
    bool held_ = false;
    ClickCallback click_;
    TouchCallback touch_;
    TouchListenerPtr listener_;
    LabelPtr title_;
};
using ButtonPtr = std::shared_ptr<Button>;

} // namespace pf
