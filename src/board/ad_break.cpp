#include "board/ad_break.hpp"

#include "bridge/bridge.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/layout.hpp"

namespace adbreak {

pf::Node* showDialog(pf::Scene& screen) {
    const pf::LoadedLayout dialog = pf::Layout::loadWithTimeline(DIALOG_LAYOUT);
    if (!dialog.root) return nullptr;
    const pf::Director& director = pf::Director::instance();
    const pf::Size visible = director.visibleSize();
    dialog.root->setPosition(director.visibleOrigin() + pf::Vec2{visible.width / 2, visible.height / 2});
    screen.addChild(dialog.root);
    if (dialog.timeline) {
        dialog.timeline->runOn(*dialog.root);
        dialog.timeline->play(DIALOG_IN, false);
    }
    return dialog.root.get();
}

bool offerBackgroundAd(pf::Scene& screen) {
    if (!isBackgroundAdReady()) return false;
    pf::Node* dialog = showDialog(screen);
    if (!dialog) return false;
    dialog->setName(BACKGROUND_DIALOG_NAME);
    // A second break within the 1.6 s replaces the first one's timer, so every dialog of that name
    // goes, not only the newest: none is left on the screen for good.
    pf::Scene* on = &screen; // the timer dies with the screen
    screen.scheduleOnce(
        [on] {
            while (pf::Node* shown = on->getChildByName(BACKGROUND_DIALOG_NAME))
                shown->removeFromParent();
            ::showBackgroundAd();
        },
        DIALOG_SECONDS, TIMER_KEY);
    return true;
}

} // namespace adbreak
