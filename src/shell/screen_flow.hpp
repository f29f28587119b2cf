#pragma once
// How the screens follow one another after the loading screen, and what keeps the screen stack
// from growing with every trip home.
//
// The player sees loading → home → a play screen → home → a play screen ... A screen that is
// left is never shown again, so it is not kept beneath the next one: a chosen mode takes the place
// of the home screen it was chosen on, and the way home puts a new home screen in place of the
// play screen. The stack holds the loading screen (pushed over by the first home screen) and the
// screen showing, whatever the number of trips; each home screen left is freed then. The play
// screens are singletons of the run (pf::Context) and live on between visits.

#include "platform/scene/scene.hpp"

#include <functional>

namespace screen_flow {

// Takes a mode's play screen, prepares a visit the way the home screen does and hands it out to
// be shown: no guide forced, the mode, game level 1.
template <class PlayScreen> pf::ScenePtr prepareVisit(PlayScreen* screen, bool moveMode) {
    if (!screen) return nullptr;
    screen->setNoviceGuide(false);
    screen->setSpecialLevel(moveMode);
    screen->initWithLevel(1);
    return std::static_pointer_cast<pf::Scene>(screen->sharedFromThis());
}

// A mode button's way into its play screen: the prepared screen, or null when it cannot be built.
using ModeEntry = std::function<pf::ScenePtr()>;

ModeEntry classicEntry();
// The move-mode button's way in; a test may put another in its place (until pf::Context::reset()).
void setMoveModeEntry(ModeEntry entry);
const ModeEntry& moveModeEntry();

// `next` takes the place of the running screen (at the start of the next frame).
void replaceRunning(const pf::ScenePtr& next);
// A new home screen that shows the banner, in place of the running screen.
void goHome();
// Makes goHome the play screens' way home.
void install();

} // namespace screen_flow
