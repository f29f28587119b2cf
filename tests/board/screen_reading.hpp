#pragma once
// Reading the play screen as a player or a scripted run sees it: the nodes in the running scene,
// the state dump, the sounds played and the calls made to the host.

#include "board/play_scene.hpp"
#include "platform/base/audio.hpp"
#include "platform/scene/dump_writer.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"
#include "support/harness.hpp"

#include <algorithm>
#include <rapidjson/document.h>
#include <string>

namespace board_test {

// The layer that holds the board cells, the tray pieces and their companions, and the panels.
inline pf::Node* gameRoot(PlayScene* screen) {
    return pf::findNode(screen, "game_root");
}

// The tray piece of a slot, by the name the tray gives it.
inline pf::Node* trayPiece(PlayScene* screen, int slot) {
    return gameRoot(screen)->getChildByName("preBlock" + std::to_string(slot));
}

// The main screen's score label: a direct child of the screen layout's root.
inline std::string shownScore(PlayScene* screen) {
    pf::Node* root = pf::findNode(screen, "MainScene");
    auto* label = root ? dynamic_cast<pf::Label*>(root->getChildByName("BitmapFontLabel")) : nullptr;
    return label ? label->text() : "<no score label>";
}

inline rapidjson::Document dumpOf(const PlayScene* screen) {
    pf::DumpWriter out;
    out.beginObject();
    screen->writeDump(out);
    out.endObject();
    rapidjson::Document doc;
    doc.Parse(out.text().c_str());
    return doc;
}

inline int timesPlayed(const std::string& sound) {
    const auto& effects = pf::Audio::record().effects;
    return static_cast<int>(std::count(effects.begin(), effects.end(), sound));
}

inline int vibrations(testing_support::Harness& h) {
    const auto& calls = h.host().calls();
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [](const auto& call) { return call.method == "vibrate"; }));
}

} // namespace board_test
