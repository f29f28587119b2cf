#pragma once
// Ad breaks: a short dialog shown on the running screen before the host shows a full-screen ad.
// A background ad break is offered when the player comes back after a long absence, on whatever
// screen is running. It needs only what every screen has (a child and a timer), so the one
// function below serves every screen.

#include "board/timer_keys.hpp"
#include "platform/scene/scene.hpp"

namespace adbreak {

inline constexpr const char* DIALOG_LAYOUT = "res/csb/Dialog_adbreak.csb";
inline constexpr const char* DIALOG_IN = "in";
inline constexpr const char* BACKGROUND_DIALOG_NAME = "adbreak";
inline constexpr const char* TIMER_KEY = timers::AD_BREAK;
inline constexpr float DIALOG_SECONDS = 1.6f;

// The dialog at the centre of the visible area, playing "in"; null when its layout is missing.
pf::Node* showDialog(pf::Scene& screen);

// Without a ready background ad nothing changes. Otherwise the dialog "adbreak" is added at the
// centre of the visible area and plays "in"; 1.6 s later it is removed and the host is asked to
// show the ad. False when nothing was shown.
bool offerBackgroundAd(pf::Scene& screen);

} // namespace adbreak
