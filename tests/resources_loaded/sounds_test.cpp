// Every sound decodes through the game's audio back end (SDL_mixer on the dummy driver) to audible
// samples of a sensible length: the effects as effects, the two songs also as music.

#include "loaded_fixture.hpp"
#include "platform/backend/sdl/sdl_audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <cstdint>
#include <cstdlib>

namespace {

struct Sound {
    const char* name;
    bool music;
};
const Sound SOUNDS[] = {
    {"res/sound/bgm1.mp3", true},         {"res/sound/bgm2.mp3", true},
    {"res/sound/btn_pause.mp3", false},   {"res/sound/restart.mp3", false},
    {"res/sound/blockchoose.mp3", false}, {"res/sound/Block_Misplacing_Sound.mp3", false},
    {"res/sound/streak_1.mp3", false},    {"res/sound/highscore.mp3", false},
    {"res/sound/time_count.mp3", false},  {"res/sound/lose.mp3", false},
    {"res/sound/new_record.mp3", false},  {"res/sound/scrollCore.mp3", false},
};

// Quieter than this at its loudest is silence to a player (16-bit full scale is 32767).
constexpr int AUDIBLE_PEAK = 1000;
constexpr double SHORTEST_SECONDS = 0.02;

class Sounds : public loaded::Resources {};

TEST_F(Sounds, EveryOneDecodesToAudibleSamples) {
    pf::SdlAudio audio;
    ASSERT_TRUE(audio.open());
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_TRUE(Mix_QuerySpec(&frequency, &format, &channels));
    ASSERT_EQ(format, AUDIO_S16SYS);

    int effects = 0, songs = 0;
    for (const Sound& s : SOUNDS) {
        SCOPED_TRACE(s.name);
        audio.playEffect(s.name);
        ++effects;
        EXPECT_EQ(audio.effectsPlayed(), effects) << "the back end could not play it";
        if (s.music) {
            audio.playMusic(s.name, true);
            EXPECT_EQ(audio.musicPlayed(), ++songs) << "the back end could not play it as music";
        }

        Mix_Chunk* chunk = Mix_LoadWAV(pf::Files::instance().fullPath(s.name).c_str());
        ASSERT_NE(chunk, nullptr) << Mix_GetError();
        const auto* samples = reinterpret_cast<const std::int16_t*>(chunk->abuf);
        const std::size_t count = chunk->alen / sizeof(std::int16_t);
        int peak = 0;
        for (std::size_t i = 0; i < count; ++i)
            peak = std::max(peak, std::abs(int(samples[i])));
        EXPECT_GE(peak, AUDIBLE_PEAK) << "silent";
        EXPECT_GE(double(count) / channels / frequency, SHORTEST_SECONDS);
        Mix_FreeChunk(chunk);
    }
    EXPECT_TRUE(loaded::loggedErrors().empty()) << loaded::joined(loaded::loggedErrors());
    audio.shutdown();
}

} // namespace
