#include "board/panel.hpp"

#include "platform/scene/director.hpp"
#include "platform/scene/layout.hpp"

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
    panel.timeline = pf::Timeline::load(file);
    if (!panel.timeline) return;
    panel.timeline->runOn(*panel.node);
    panel.timeline->gotoFrameAndPlay(0, 0, false);
}

} // namespace ui
