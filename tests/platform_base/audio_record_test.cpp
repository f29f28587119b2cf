// What the audio facade records for the dump and the tests, over a long session.

#include "platform/base/audio.hpp"

#include <gtest/gtest.h>

namespace {

TEST(AudioRecord, LongSessionKeepsOnlyTheNewestStartsInOrder) {
    pf::Audio::install(nullptr);
    auto& record = pf::Audio::record();
    record.effects.clear();
    record.music.clear();
    const std::size_t played = 3 * pf::AudioRecord::MAX_KEPT + 5;
    for (std::size_t i = 0; i < played; ++i) {
        pf::Audio::playEffect("e" + std::to_string(i));
        pf::Audio::playMusic("m" + std::to_string(i));
    }
    for (const auto* list : {&record.effects, &record.music}) {
        ASSERT_LE(list->size(), pf::AudioRecord::MAX_KEPT);
        ASSERT_GE(list->size(), pf::AudioRecord::MAX_KEPT / 2);
        // The kept part is the tail of what was played, unbroken.
        const std::size_t first = played - list->size();
        for (std::size_t i = 0; i < list->size(); ++i)
            ASSERT_EQ((*list)[i].substr(1), std::to_string(first + i));
    }
    EXPECT_EQ(record.currentMusic, "m" + std::to_string(played - 1));
    record.effects.clear();
    record.music.clear();
}

} // namespace
