#pragma once
// The application from launch, headless: the harness, a host whose ad answers the test sets, and
// helpers to launch (again, as a new process would), step to the home screen and press buttons.

#include "bridge/bridge.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/scene/director.hpp"
#include "shell/game_application.hpp"
#include "shell/home_scene.hpp"
#include "shell/loading_scene.hpp"
#include "support/harness.hpp"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace shell_test {

class ShellTest : public ::testing::Test {
protected:
    ShellTest() {
        answer(bridge::className_appActivity, "isAdReady", adReady);
        answer(bridge::className_adSDK, "isBackgroundAdReady", backgroundAdReady);
        answer(bridge::className_adSDK, "isLoadingAdReady", loadingAdReady);
    }

    void answer(const char* cls, const char* method, bool& value) {
        h.host().setHandler(cls, method, "()Z",
                            [&value](const std::vector<pf::HostValue>&) { return value; });
    }

    // A launch as the platform makes it: a view of `frame` pixels, a new application, the launch.
    GameApplication& launch(pf::Size frame = {1080, 1920}) {
        auto view = std::make_shared<pf::View>();
        view->name = "test view";
        view->frameSize = frame;
        h.director().setView(view);
        auto app = std::make_unique<GameApplication>();
        GameApplication& launched = *app;
        pf::Application::install(std::move(app));
        EXPECT_TRUE(launched.applicationDidFinishLaunching());
        h.director().applyPendingScene();
        return launched;
    }
    // The process ends and starts again on the same writable directory.
    void quit() { h.restart(); }

    // Steps until the running screen is a `T` (at most `maxFrames`); false when it never comes.
    template <class T> bool stepUntil(int maxFrames = 600) {
        for (int i = 0; i < maxFrames && !h.sceneAs<T>(); ++i)
            h.frame();
        return h.sceneAs<T>() != nullptr;
    }
    bool launchToHome() {
        launch();
        return stepUntil<HomeScene>();
    }

    int calls(const std::string& method) {
        int n = 0;
        for (const auto& call : h.host().calls())
            n += call.method == method;
        return n;
    }
    // Taps the centre of the first visible node of that name on the running screen.
    void press(const std::string& name) {
        pf::Node* node = h.scene() ? h.scene()->findByName(name, true) : nullptr;
        ASSERT_NE(node, nullptr) << name;
        const pf::Rect box = node->worldBoundingBox();
        h.tap({box.midX(), box.midY()});
    }

    testing_support::Harness h;
    bool adReady = true;
    bool backgroundAdReady = false;
    bool loadingAdReady = false;
};

} // namespace shell_test
