#pragma once
// A part of the play screen tested without the screen: a bare running scene to hang it on, with
// the picture sheets its layouts draw from, and the clock stepped by hand.

#include "platform/scene/scene.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "support/harness.hpp"

#include <gtest/gtest.h>

namespace board_test {

class PartOnABareScene : public testing::Test {
protected:
    void SetUp() override {
        for (const char* sheet : {"res/csb/item.plist", "res/csb/main.plist", "res/csb/popup.plist"})
            pf::SpriteFrameCache::instance().addSheet(sheet);
        h.run(scene);
    }

    testing_support::Harness h;
    pf::ScenePtr scene = pf::Scene::create();
};

} // namespace board_test
