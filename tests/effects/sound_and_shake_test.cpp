// The sound manager obeying its three switches, and the screen shake.

#include "effects/shake_action.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/scene/scene.hpp"
#include "support/harness.hpp"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

int vibrations(testing_support::Harness& h) {
    int n = 0;
    for (const auto& call : h.host().calls())
        n += call.method == "vibrate";
    return n;
}

} // namespace

TEST(SoundManager, FreshInstallHasEverythingOn) {
    testing_support::Harness h;
    SoundManager sound;
    EXPECT_FALSE(sound.effectMute);
    EXPECT_FALSE(sound.musicMute);
    EXPECT_FALSE(sound.isCloseVibrate);
    sound.playEffect("res/sound/blockchoose.mp3");
    sound.playBackgroundMusic("res/sound/bgm1.mp3");
    sound.playVibrantion();
    EXPECT_EQ(pf::Audio::record().effects, std::vector<std::string>{"res/sound/blockchoose.mp3"});
    EXPECT_EQ(pf::Audio::record().currentMusic, "res/sound/bgm1.mp3");
    EXPECT_EQ(vibrations(h), 1);
}

TEST(SoundManager, StoredSwitchesAreObeyed) {
    testing_support::Harness h;
    auto& store = pf::KeyValueStore::instance();
    store.setBool("effectMute", true);
    store.setBool("musicMute", true);
    store.setBool("isCloseVibrate", true);
    SoundManager sound;
    sound.playEffect("res/sound/blockchoose.mp3");
    sound.playBackgroundMusic("res/sound/bgm1.mp3");
    sound.playVibrantion();
    EXPECT_TRUE(pf::Audio::record().effects.empty());
    EXPECT_TRUE(pf::Audio::record().music.empty());
    EXPECT_EQ(vibrations(h), 0);
}

TEST(SoundManager, SwitchesFlipAndStoreAtOnce) {
    testing_support::Harness h;
    SoundManager sound;
    EXPECT_TRUE(sound.switchSound());
    EXPECT_TRUE(pf::KeyValueStore::instance().getBool("effectMute"));
    EXPECT_TRUE(pf::KeyValueStore::instance().getBool("musicMute"));
    sound.playEffect(SoundManager::BUTTON_SOUND); // the switch's own click is silent now
    EXPECT_TRUE(pf::Audio::record().effects.empty());
    EXPECT_FALSE(sound.switchSound());
    sound.playEffect(SoundManager::BUTTON_SOUND);
    EXPECT_EQ(pf::Audio::record().effects.size(), 1u);

    EXPECT_TRUE(sound.switchVibration());
    sound.playVibrantion();
    EXPECT_EQ(vibrations(h), 0);
    EXPECT_FALSE(sound.switchVibration());
    sound.playVibrantion(); // switching on gives one vibration as feedback
    EXPECT_EQ(vibrations(h), 1);
    EXPECT_FALSE(pf::KeyValueStore::instance().getBool("isCloseVibrate"));

    SoundManager reloaded; // the store holds what the switches wrote
    EXPECT_FALSE(reloaded.effectMute);
    EXPECT_FALSE(reloaded.isCloseVibrate);
}

TEST(ShakeAction, StaysWithinItsGrowingBoundMovesEveryThirdStepAndReturns) {
    std::srand(1);
    auto node = pf::Node::create();
    node->setPosition(100, 200);
    auto shake = ShakeAction::create(0.3f, 12);
    shake->startWithTarget(node.get());
    int moves = 0;
    pf::Vec2 last = node->position();
    float elapsed = 0;
    while (!shake->isDone()) {
        shake->step(testing_support::FRAME);
        elapsed += testing_support::FRAME;
        const pf::Vec2 p = node->position();
        if (shake->isDone()) break;
        const float bound = 12 * std::min(1.0f, elapsed / 0.3f) + 1e-4f;
        EXPECT_LE(std::fabs(p.x - 100), bound);
        EXPECT_LE(std::fabs(p.y - 200), bound);
        moves += !(p == last);
        last = p;
    }
    EXPECT_EQ(moves, 6);
    EXPECT_EQ(node->position(), pf::Vec2(100, 200));
}

TEST(ShakeAction, CopiesShakeAlikeAndStoppingEarlyPutsTheNodeBack) {
    auto positions = [](const pf::ActionPtr& action) {
        std::srand(9);
        auto node = pf::Node::create();
        action->startWithTarget(node.get());
        std::vector<pf::Vec2> seen;
        for (int i = 0; i < 12; ++i) {
            action->step(testing_support::FRAME);
            seen.push_back(node->position());
        }
        return seen;
    };
    auto a = ShakeAction::create(0.3f, 12);
    const auto reference = positions(a);
    EXPECT_EQ(positions(ShakeAction::createWithStrength(0.3f, 12, 12)), reference);
    EXPECT_EQ(positions(a->clone()), reference);

    auto node = pf::Node::create();
    node->setPosition(5, 6);
    auto shake = ShakeAction::create(1.0f, 30);
    shake->startWithTarget(node.get());
    for (int i = 0; i < 30; ++i)
        shake->step(testing_support::FRAME);
    EXPECT_NE(node->position(), pf::Vec2(5, 6));
    shake->stop();
    EXPECT_EQ(node->position(), pf::Vec2(5, 6));
}

TEST(ShakeAction, AShakeOverARunningOneReplacesItAndTheNodeEndsWhereItStood) {
    testing_support::Harness h;
    pf::ScenePtr scene = pf::Scene::create();
    h.run(scene);
    auto node = pf::Node::create();
    node->setPosition(100, 200);
    scene->addChild(node);
    ShakeAction::shake(*node, 0.3f, 12);
    h.advance(0.15f);
    ShakeAction::shake(*node, 0.3f, 12); // the second starts from a displaced node but for the stop
    h.advance(0.1f);
    EXPECT_NE(node->getActionByTag(ShakeAction::TAG), nullptr);
    h.advance(0.3f);
    EXPECT_EQ(node->getActionByTag(ShakeAction::TAG), nullptr);
    EXPECT_EQ(node->position(), pf::Vec2(100, 200));
}
