#pragma once
// The real classic screen with the host's answers steerable and its calls counted, and taps on the
// buttons of its popups by name.

#include "board/play_scene_test_access.hpp"
#include "bridge/bridge.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"
#include "play_screen_fixture.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace board_test {

class ScreenUi : public PlayScreen {
protected:
    void SetUp() override {
        BaseScene::loadingShowed() = true; // no loading-ad poll in the way
        PlayScreen::SetUp();
    }

    // What the host answers to a yes/no query ("isRewardedReady").
    void answer(const std::string& query, bool value) {
        h.host().setHandler(bridge::className_adSDK, query, "()Z",
                            [value](const std::vector<pf::HostValue>&) { return pf::HostValue{value}; });
    }
    // The host methods called so far, in order, of those named in `only` (all when empty).
    std::vector<std::string> hostCalls(const std::vector<std::string>& only = {}) const {
        std::vector<std::string> methods;
        for (const auto& call : const_cast<testing_support::Harness&>(h).host().calls())
            if (only.empty() || std::find(only.begin(), only.end(), call.method) != only.end())
                methods.push_back(call.method);
        return methods;
    }
    int callCount(const std::string& method) const { return static_cast<int>(hostCalls({method}).size()); }

    static int played(const std::string& sound) {
        const auto& effects = pf::Audio::record().effects;
        return static_cast<int>(std::count(effects.begin(), effects.end(), sound));
    }

    // Taps the centre of the named button inside `popup`.
    void tapButton(pf::Node* popup, const std::string& name) {
        pf::Node* button = pf::findNode(popup, name);
        ASSERT_NE(button, nullptr) << "no " << name;
        const pf::Rect box = button->worldBoundingBox();
        h.tap({box.midX(), box.midY()});
    }

    static bool shown(const ui::Panel& popup) { return popup.node && popup.node->isVisible(); }
    static std::string text(pf::Node* in, const std::string& name) {
        auto* label = dynamic_cast<pf::Label*>(pf::findNode(in, name));
        return label ? label->text() : "<no label " + name + ">";
    }
    static pf::KeyValueStore& store() { return pf::KeyValueStore::instance(); }

    // The game is lost with the continue offer showing (a rewarded ad ready).
    void loseWithOffer() {
        answer("isRewardedReady", true);
        s->gameOver();
        h.advance(0.35f);
        ASSERT_TRUE(shown(s->gameEnd().offer()));
    }
};

} // namespace board_test
