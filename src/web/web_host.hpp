#pragma once
// The host in the browser: every host call the game makes goes to the page's JS host
// (web/host.js), which answers as the desktop host does: ads as overlays over the canvas with the
// same countdowns, the leaderboard as a card, sharing through the Web Share API (else the
// clipboard), vibration through navigator.vibrate, the store page in a new tab. The calls are
// recorded as in the desktop's table, so the state dump lists them. The JS host's callbacks
// ("rewardedClosed 1") wait for the start of the next frame.

#include "platform/base/host_calls.hpp"

namespace web {

class WebHost final : public pf::NativeHostTable {
public:
    WebHost();
    void install(); // pf::HostCalls::install and the telemetry identity
};

// Delivers the callbacks the JS host made since the last frame, in order.
void deliverHostCallbacks();

} // namespace web
