/*
 * Loads layout files as hidden popups, then places, shows and describes them. attachPanel() yields
 * an empty Panel when there is no parent or the layout fails to load, and the functions taking a
 * Panel do nothing without a node, so callers need no check of their own.
 */
#include "board/panel.hpp"

#include "effects/sound_manager.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"
#include "platform/scene/layout.hpp"
#include "platform/scene/widgets.hpp"

namespace ui {

Panel attachPanel(pf::Node* parent, const std::string& file, int z, pf::Vec2 position) {
    Panel panel;
    if (!parent) return panel;
    auto [node, timeline] = pf::Layout::loadWithTimeline(file);
    if (!node) return panel;
    node->setPosition(position);
    node->setVisible(false);
    parent->addChild(node, z);
    panel.node = node.get();
    panel.timeline = std::move(timeline);
    if (panel.timeline) {
        panel.timeline->runOn(*node);
        panel.timeline->gotoFrameAndPlay(0, 0, false);
    }
    return panel;
}

void centrePanel(Panel& panel) {
    if (!panel.node) return;
    const auto& director = pf::Director::instance();
    const pf::Size visible = director.visibleSize();
    const pf::Size own = panel.node->contentSize();
    const pf::Vec2 origin = director.visibleOrigin();
    // Half the panel's own size is taken off: with origin 0, a visible width of 720 and a panel
    // 600 wide, x is 360 - 300 = 60.
    panel.node->setPosition(origin.x + visible.width / 2 - own.width / 2,
                            origin.y + visible.height / 2 - own.height / 2);
}

void showPanel(Panel& panel) {
    if (!panel.node) return;
    panel.node->setVisible(true);
    if (panel.timeline) panel.timeline->play("in", false);
}

void remakeTimeline(Panel& panel, const std::string& file) {
    if (!panel.node) return;
    // Replaced even when loading fails; showPanel() then makes the panel visible without its "in".
    panel.timeline = pf::Timeline::load(file);
    if (!panel.timeline) return;
    panel.timeline->runOn(*panel.node);
    panel.timeline->gotoFrameAndPlay(0, 0, false);
}

void onRelease(pf::Node* root, const char* name, std::function<void()> action) {
    // A missing node and a node that is no button both end as null here.
    auto* button = dynamic_cast<pf::Button*>(pf::findNode(root, name));
    if (!button) {
        pf::Log::error(std::string("play screen: no button ") + name);
        return;
    }
    // The listener keeps `action`, so whatever it captures must outlive the button's clicks.
    button->addClickEventListener([action = std::move(action)](pf::Button&) { action(); });
}

void buttonSound() {
    SoundManager::getInstance().playEffect(SoundManager::BUTTON_SOUND);
}

void writeDump(pf::DumpWriter& out, const char* role, const Panel& panel) {
    if (!panel.node || !panel.node->isVisible()) return;
    out.beginObject();
    out.key("popup").string(role);
    out.key("labels").beginObject();
    std::function<void(const pf::Node&)> labels = [&](const pf::Node& node) {
        for (const auto& child : node.children()) {
            // A hidden node hides its whole subtree from the dump.
            if (!child->isVisible()) continue;
            // Unnamed labels would have no key, and a label directly under a button is left out.
            if (const auto* label = dynamic_cast<const pf::Label*>(child.get());
                label && !child->name().empty() && !dynamic_cast<const pf::Button*>(child->parent()))
                out.key(child->name()).string(label->text());
            labels(*child);
        }
    };
    labels(*panel.node);
    out.endObject();
    out.key("buttons").beginArray();
    // A second walk, since the labels' object must be closed before the buttons' array opens.
    std::function<void(const pf::Node&)> buttons = [&](const pf::Node& node) {
        for (const auto& child : node.children()) {
            if (!child->isVisible()) continue;
            if (const auto* button = dynamic_cast<const pf::Button*>(child.get())) {
                out.beginObject();
                out.key("name").string(child->name());
                out.key("enabled").boolean(button->isEnabled());
                out.key("bright").boolean(button->isBright());
                out.endObject();
            }
            // Runs after the button's object has ended, so nested buttons become entries of the
            // same flat array.
            buttons(*child);
        }
    };
    buttons(*panel.node);
    out.endArray();
    out.endObject();
}

} // namespace ui
