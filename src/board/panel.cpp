#include "board/panel.hpp"

#include "effects/sound_manager.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/find_node.hpp"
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

void onRelease(pf::Node* root, const char* name, std::function<void()> action) {
    auto* button = dynamic_cast<pf::Button*>(pf::findNode(root, name));
    if (!button) {
        pf::Log::error(std::string("play screen: no button ") + name);
        return;
    }
    button->addClickEventListener([action = std::move(action)](pf::Button&) { action(); });
}

void buttonSound() {
    SoundManager::getInstance().playEffect(SoundManager::BUTTON_SOUND);
}

} // namespace ui
