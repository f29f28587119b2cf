// The SDL back end on damaged pictures and sounds: refused with a line naming the file, the game
// goes on, and nothing leaks (LeakSanitizer checks at exit).

#include "platform/backend/sdl/sdl_audio.hpp"
#include "platform/backend/sdl/sdl_renderer.hpp"
#include "platform/backend/sdl/sdl_system.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "support/frames.hpp"
#include "support/harness.hpp"
#include "support/read_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using testing_support::readFile;
using testing_support::writeFile;

} // namespace

TEST(SdlMedia, DamagedPicturesAreRefusedAndGoodOnesStillLoad) {
    testing_support::Harness h;
    std::string error;
    auto renderer = pf::SdlRenderer::createOffscreen({64, 64}, error);
    ASSERT_TRUE(renderer) << error;
    const std::string png = readFile(BLOCKGAME_SOURCE_DIR "/tests/fixtures/layouts/pic.png");
    const std::string jpeg = readFile(BLOCKGAME_BUILD_RES_DIR "/image/aniad_zarovel.jpg");
    ASSERT_FALSE(png.empty());
    ASSERT_FALSE(jpeg.empty());
    std::string huge = png;
    for (std::size_t at : {16u, 20u}) // 100,000 = 0x000186A0 wide and tall
        huge.replace(at, 4, std::string("\x00\x01\x86\xA0", 4));

    struct Case {
        const char* file;
        std::string bytes;
        const char* problem;
    };
    const Case cases[] = {
        {"huge.png", huge, "100000 x 100000 pixels"},
        {"cut.png", png.substr(0, png.size() / 2), "cut short"},
        {"cut.jpg", jpeg.substr(0, jpeg.size() / 2), "cut short"},
        {"empty.png", "", "not a PNG or JPEG"},
    };
    for (const Case& c : cases) {
        const std::string path = h.dataDir() + "/" + c.file;
        writeFile(path, c.bytes);
        pf::Log::clearRecent();
        EXPECT_FALSE(renderer->loadTexture(path)) << c.file;
        EXPECT_TRUE(testing_support::logged("cannot load picture " + path + ": " + c.problem)) << c.file;
    }
    auto good = renderer->loadTexture(BLOCKGAME_SOURCE_DIR "/tests/fixtures/layouts/pic.png");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->width, 40);
    good.reset();
    renderer.reset();
}

TEST(SdlMedia, ASoundCutShortIsRefusedAndTheWholeOneStillPlays) {
    testing_support::Harness h;
    const std::string mp3 = readFile(BLOCKGAME_BUILD_RES_DIR "/sound/restart.mp3");
    ASSERT_GT(mp3.size(), 1000u);
    writeFile(h.dataDir() + "/res/sound/cut.mp3", mp3.substr(0, mp3.size() / 2));
    writeFile(h.dataDir() + "/res/sound/whole.mp3", mp3);
    pf::Files::instance().setResourceRoot(h.dataDir());

    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    pf::SdlAudio audio;
    ASSERT_TRUE(audio.open());
    pf::Log::clearRecent();
    audio.playEffect("res/sound/cut.mp3");
    audio.playMusic("res/sound/cut.mp3", false);
    EXPECT_TRUE(testing_support::logged("cannot load sound res/sound/cut.mp3: cut short"));
    EXPECT_TRUE(testing_support::logged("cannot load music res/sound/cut.mp3: cut short"));
    EXPECT_EQ(audio.effectsPlayed(), 0);
    audio.playEffect("res/sound/whole.mp3");
    EXPECT_EQ(audio.effectsPlayed(), 1);
    audio.shutdown();
    ::unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlMedia, ALongTrackIsNotDecodedAheadButStillPlaysAsAnEffect) {
    testing_support::Harness h;
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    pf::SdlAudio audio;
    ASSERT_TRUE(audio.open());
    pf::Log::clearRecent();
    audio.preloadEffect("res/sound/bgm1.mp3");      // the music, about 30 s
    audio.preloadEffect("res/sound/btn_pause.mp3"); // a click
    EXPECT_TRUE(testing_support::logged("not decoded ahead (a long track): res/sound/bgm1.mp3"));
    EXPECT_FALSE(testing_support::logged("not decoded ahead (a long track): res/sound/btn_pause.mp3"));
    audio.playEffect("res/sound/bgm1.mp3");
    EXPECT_EQ(audio.effectsPlayed(), 1);
    audio.shutdown();
    ::unsetenv("SDL_AUDIODRIVER");
}

// Without SDL_mixer on the machine the game plays on silently: the audio does not open, one line
// says why (not one a sound), and every call is a no-op.
TEST(SdlMedia, WithoutTheMixerLibraryTheGamePlaysOnSilently) {
    testing_support::Harness h;
    pf::Log::clearRecent();
    pf::SdlAudio audio("libSDL2_mixer-not-installed.so.0");
    EXPECT_FALSE(audio.open());
    EXPECT_FALSE(audio.open());
    EXPECT_FALSE(audio.isOpen());
    audio.preloadEffect("res/sound/btn_pause.mp3");
    audio.playEffect("res/sound/btn_pause.mp3");
    audio.playMusic("res/sound/bgm1.mp3", true);
    audio.pauseAll();
    audio.resumeAll();
    EXPECT_EQ(audio.effectsPlayed(), 0);
    EXPECT_EQ(audio.musicPlayed(), 0);
    const auto& lines = pf::Log::recent();
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const std::string& l) {
                          return l.find("audio stays silent: cannot open libSDL2_mixer-not-installed.so.0") !=
                                 std::string::npos;
                      }),
        1);
    audio.shutdown();
}

// SDL's file streams, through which a phone reads its packaged resources: the bytes of a file
// whole, and a missing path or a directory is no resource.
TEST(SdlMedia, ResourcesReadThroughSdlStreams) {
    testing_support::Harness h;
    const std::string mp3 = readFile(BLOCKGAME_BUILD_RES_DIR "/sound/restart.mp3");
    ASSERT_GT(mp3.size(), 1000u);
    writeFile(h.dataDir() + "/res/sound/click.mp3", mp3);
    writeFile(h.dataDir() + "/res/empty.txt", "");
    const pf::ResourceSource source = pf::sdlResourceSource();
    for (const char* name : {"/res/sound/click.mp3", "/res/empty.txt"})
        EXPECT_TRUE(source.isFile(h.dataDir() + name)) << name;
    EXPECT_EQ(source.read(h.dataDir() + "/res/sound/click.mp3"), mp3);
    EXPECT_EQ(source.read(h.dataDir() + "/res/empty.txt"), "");
    for (const char* name : {"/res/missing.mp3", "/res", "/res/sound/"}) {
        EXPECT_FALSE(source.isFile(h.dataDir() + name)) << name;
        EXPECT_EQ(source.read(h.dataDir() + name), std::nullopt) << name;
    }
}
