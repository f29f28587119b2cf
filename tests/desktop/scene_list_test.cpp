// The scene names the parsers accept are listed apart from the factories that make them (so the
// parsers build without SDL); the two must not drift apart.

#include "desktop/app_factory.hpp"

#include <gtest/gtest.h>

TEST(SceneList, EveryListedSceneStartsAndNoOtherDoes) {
    ASSERT_FALSE(desktop::sceneList().empty());
    EXPECT_STREQ(desktop::sceneList().front().name, desktop::DEFAULT_SCENE);
    for (const desktop::SceneName& scene : desktop::sceneList())
        EXPECT_TRUE(desktop::makeApplication(scene.name)) << scene.name;
    EXPECT_FALSE(desktop::makeApplication("home"));
    EXPECT_FALSE(desktop::isSceneName("home"));
}
