#pragma once
// The JSON state dump of a scripted run:
//
//   scene       the running scene's class name        sceneStack  class names, bottom first
//   screen      the running scene's own part (Scene::writeDump: a play screen's board, tray...,
//               its visible popups with labels and buttons, the continue countdown, the banner)
//   nodes       visible named nodes of the running scene: name, type, world position, text/frame
//   overlay     the same for the overlay layer over every scene (the desktop host's ads, banner)
//   keys        every key of the key-value store with its value
//   hostCalls   every host call: class, method, signature, arguments
//   host        the desktop host's answers, ads shown, leaderboard, shared texts, opened addresses,
//               the callbacks it made ("rewardedClosed 1"), whether the banner shows, the ad
//               showing now {kind, secondsLeft} or null
//   sounds      effects and music started, what plays now, and what reached the mixer
//   telemetry   every request the HTTP client was handed
//   frame, clock, visibleSize

#include "platform/scene/node.hpp"

#include <string>

namespace pf {
class SdlAudio;
class DumpWriter;
} // namespace pf

namespace desktop {

class DesktopHost;

struct DumpSources {
    const DesktopHost* host = nullptr;   // optional
    const pf::SdlAudio* audio = nullptr; // optional
};

std::string stateDump(const DumpSources& sources);

// What the dump calls a node's type: a scene's class name, else the node's typeName().
std::string nodeType(const pf::Node& node);

} // namespace desktop
