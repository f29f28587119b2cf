#pragma once
// Layout files: a node tree by resource name ("res/csb/Home.csb"), built from our JSON format
// (docs/layout-format.md), and edge pinning that lays the tree out again for another size.
//
// Pins are kept beside the tree, not in the nodes: a registry maps each pinned node (held weakly,
// so a dead node's entry is never applied to a new node at the same address) to its pin and to
// the position and scale it was authored with. The same registry marks the root of every loaded
// file, which is how a timeline tells this file's nodes from those of a layout attached inside it.

#include "platform/scene/node.hpp"
#include "platform/scene/timeline.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace pf {

// Edge pinning, in the parent's content space. Distances are in points from the parent's edge to
// the node's box (content size times the authored scale, rotation ignored).
struct Pin {
    std::optional<float> left, right, top, bottom;
    bool centerX = false, centerY = false;
    bool stretchWidth = false, stretchHeight = false;

    bool empty() const {
        return !left && !right && !top && !bottom && !centerX && !centerY && !stretchWidth && !stretchHeight;
    }
};

// A file's tree with the timeline that animates it.
struct LoadedLayout {
    NodePtr root;
    TimelinePtr timeline;
};

class Layout {
public:
    static constexpr std::size_t MAX_CACHED_FILES = 64;

    // Files deeper or bigger than this are refused (a hostile or broken file, not a layout).
    static constexpr int MAX_DEPTH = 64;
    static constexpr std::size_t MAX_NODES = 20000;

    // The tree of a layout file, laid out at the file's design size. Null, with a log line, when
    // the file is missing or malformed; a bad field or child is skipped with a log line.
    static NodePtr load(const std::string& name);
    static NodePtr loadFromString(std::string_view json, const std::string& name);
    // The tree and its timeline from one parse, each null where load or Timeline::load would give
    // null. The parse is kept per file (while its size and time are unchanged), so a layout built
    // again and again is read once; a file's timeline problems are then logged once, the tree's on
    // every build.
    static LoadedLayout loadWithTimeline(const std::string& name);

    // Gives the root `size` and re-applies every pin below it, each against its parent's size.
    static void applySize(Node& root, Size size);
    // Re-applies the pins below `root` for the sizes the nodes have now.
    static void relayout(Node& root);

    // Pins `node` (replacing its pin); its current position and scale count as authored.
    static void setPin(Node& node, const Pin& pin);
    static std::optional<Pin> pinOf(const Node& node);
    // How far the pins moved the node from its authored position (zero when unpinned). Timelines
    // add it to their position keys, so animations stay with a node pinned to a moved edge.
    static Vec2 pinOffset(const Node& node);
    // The node is the root of a loaded file.
    static bool isLayoutRoot(const Node& node);
    // The size the file's root was designed at; zero when `root` is not a loaded root.
    static Size designSize(const Node& root);
};

} // namespace pf
