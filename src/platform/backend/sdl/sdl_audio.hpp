#pragma once
// The SDL2_mixer audio back end: one looped music channel and overlapping effects from a cache of
// decoded chunks. A machine without a sound device gets SDL's "dummy" driver instead: everything
// is mixed into nothing, and the game runs exactly as it would with sound. Drivers that cannot
// have a device on this machine are not tried, so their libraries print nothing.
//
// On the desktop SDL_mixer (and every decoder it brings) is opened by open(), not linked into the
// program, so the driver opens the audio after the first frame. Without the library the game
// plays on silently, the reason logged once.

#include "platform/base/audio.hpp"

#include <SDL_mixer.h>
#include <map>
#include <memory>
#include <string>

namespace pf {

struct MixerCalls;

class SdlAudio final : public AudioBackend {
public:
    // Effects preloaded from files above this size are decoded when first played instead: about
    // 9 s of our 56 kb/s sounds (the longest effect lasts 2 s, a music track 30 s).
    static constexpr unsigned long long MAX_PRELOADED_BYTES = 64 * 1024;
    static constexpr int EFFECT_CHANNELS = 16;

    // SDL_mixer's file, looked up as the dynamic loader looks up a program's libraries.
#ifdef __ANDROID__
    static constexpr const char* MIXER_LIBRARY = "libSDL2_mixer.so";
#else
    static constexpr const char* MIXER_LIBRARY = "libSDL2_mixer-2.0.so.0";
#endif

    explicit SdlAudio(std::string library = MIXER_LIBRARY) : library_(std::move(library)) {}
    ~SdlAudio() override {
        shutdown();
    }
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Opens SDL_mixer and the device, falling back to the dummy driver; false when the library is
    // missing or even that driver fails (the back end then stays silent).
    bool open();
    bool isOpen() const {
        return open_;
    }
    // The SDL audio driver in use ("pulseaudio", "alsa", "dummy"...), "" when closed.
    const std::string& driver() const {
        return driver_;
    }
    // Requests that reached the mixer (decoded and started), for the state dump.
    int effectsPlayed() const {
        return effectsPlayed_;
    }
    int musicPlayed() const {
        return musicPlayed_;
    }

    void playMusic(const std::string& path, bool loop) override;
    void stopMusic() override;
    void pauseMusic() override;
    void resumeMusic() override;
    void playEffect(const std::string& path) override;
    void preloadEffect(const std::string& path) override;
    void pauseAll() override;
    void resumeAll() override;
    void shutdown() override;

private:
    // One driver (null: the one SDL_AUDIODRIVER names); false when it has no device to open.
    bool openWith(const char* driver);
    // The first driver with a device, skipping the ones that cannot have one here.
    bool openDevice();
    Mix_Chunk* chunk(const std::string& path);

    std::string library_;
    std::shared_ptr<const MixerCalls> mix_; // SDL_mixer's functions, once opened
    bool libraryMissing_ = false;           // said once; never tried again
    bool open_ = false;
    std::string driver_;
    std::map<std::string, Mix_Chunk*> chunks_; // null entries: files that failed, not retried
    Mix_Music* music_ = nullptr;
    std::string musicBytes_;   // the file music_ decodes from
    bool musicPaused_ = false; // by pauseMusic(), which resumeAll() must not undo
    int effectsPlayed_ = 0;
    int musicPlayed_ = 0;
};

} // namespace pf
