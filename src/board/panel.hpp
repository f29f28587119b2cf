#pragma once
// A layout of the play screen with its timeline: an effect (praise, points, the new best) or a
// popup. Shown by playing "in"; a popup hides when its "out" ends.

#include "platform/scene/dump_writer.hpp"
#include "platform/scene/node.hpp"
#include "platform/scene/timeline.hpp"

#include <functional>
#include <string>

namespace ui {

struct Panel {
    pf::Node* node = nullptr;
    pf::TimelinePtr timeline;

    bool shown() const { return node && node->isVisible(); }
};

// Loads a layout, attaches it hidden to `parent` at `position` and z-order `z`, and starts its
// timeline on frame 0. An empty panel when the parent or the file is missing.
Panel attachPanel(pf::Node* parent, const std::string& file, int z, pf::Vec2 position);
// Centres the panel on the visible area.
void centrePanel(Panel& panel);
// Visible, playing "in".
void showPanel(Panel& panel);
// A new timeline from the panel's file, started on it and resting on frame 0 (each showing of the
// screen: an "out" still running on the old one never ends).
void remakeTimeline(Panel& panel, const std::string& file);

// A shown panel in the state dump as {popup: role, labels: {name: text}, buttons: [{name,
// enabled, bright}]}, the visible ones only; nothing for a hidden one.
void writeDump(pf::DumpWriter& out, const char* role, const Panel& panel);

// The named button under `root` acts on its release only; a missing one is logged and the screen
// goes on without it.
void onRelease(pf::Node* root, const char* name, std::function<void()> action);
// The click every button of the play screen makes.
void buttonSound();

} // namespace ui
