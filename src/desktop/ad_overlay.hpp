#pragma once
// What the desktop host draws for the host application's ads, on the director's overlay layer
// above every scene, with our fonts and plain shapes:
//
//   AdOverlay "ad_overlay": a full-screen ad. A dimmed screen and a card "ad_card" with the ad's
//     title, a countdown label "ad_countdown" and a close button "ad_close". It swallows every
//     touch; a touch that began and ended on the card is a click on the ad (reported once, the ad
//     goes on).
//       showing --its seconds ran out--> ended(Watched)
//       showing --"ad_close" tapped--> ended(ClosedEarly)
//       showing --end(ByHost)--> ended(ByHost)         (the host closed it: a script's callback)
//   BannerStrip "ad_banner": a strip along the bottom of the visible area; touches on it stay there,
//     as on a phone, where the banner is a view of its own over the game.
// Both follow the visible area when the window is resized.

#include "platform/scene/node.hpp"

#include <functional>
#include <memory>
#include <string>

namespace pf {
class Label;
}

namespace desktop {

class AdOverlay : public pf::Node {
public:
    enum class End { Watched, ClosedEarly, ByHost };
    struct Content {
        std::string title;     // "Rewarded ad"
        std::string line;      // what it is, under the title
        std::string countdown; // the countdown's words before the seconds left: "Reward in"
        double seconds = 3;
        std::function<void(End)> ended; // once, after the overlay left the screen
        std::function<void()> clicked;  // the first tap on the card
    };
    // Builds the overlay and puts it on the overlay layer now.
    static std::shared_ptr<AdOverlay> show(Content content);
    // Takes the overlay off the screen and reports `how`; nothing once it has ended.
    void end(End how);
    bool hasEnded() const { return ended_; }
    double secondsLeft() const;

    std::string typeName() const override { return "AdOverlay"; }
    void update(float dt) override;

private:
    void build();
    void layOut();
    void showCountdown();

    Content content_;
    double elapsed_ = 0;
    bool ended_ = false;
    bool clicked_ = false;
    pf::Node* card_ = nullptr;
    pf::Node* dim_ = nullptr;
    pf::Label* countdown_ = nullptr;
    int shownSeconds_ = -1;
};

class BannerStrip : public pf::Node {
public:
    static constexpr float HEIGHT = 140; // world units: a phone banner's share of the design width

    static std::shared_ptr<BannerStrip> show();
    std::string typeName() const override { return "BannerStrip"; }
    void update(float dt) override;

private:
    void layOut();
    pf::Node* strip_ = nullptr;
    pf::Node* text_ = nullptr;
};

} // namespace desktop
