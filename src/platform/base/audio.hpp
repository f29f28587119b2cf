#pragma once
// Audio: one music channel and fire-and-forget effects. The back end is installed by the program
// (SDL2_mixer on the desktop); the default records what it is asked and plays nothing.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace pf {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    virtual void playMusic(const std::string& path, bool loop) = 0;
    virtual void stopMusic() = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    virtual void playEffect(const std::string& path) = 0;
    virtual void preloadEffect(const std::string& path) = 0;
    virtual void pauseAll() = 0;
    virtual void resumeAll() = 0;
    virtual void shutdown() = 0;
};

// What every audio back end reports in the state dump and tests: what was started.
struct AudioRecord {
    // A long session must not grow the lists forever: at this many the oldest half goes.
    static constexpr std::size_t MAX_KEPT = 4096;
    std::vector<std::string> effects;   // the effects started, in order (the newest MAX_KEPT)
    std::vector<std::string> music;     // the music tracks started, in order (the newest MAX_KEPT)
    std::vector<std::string> preloaded; // effects preloaded, in order (the newest MAX_KEPT)
    std::string currentMusic;           // playing now, "" when stopped
    bool musicPaused = false;
    bool allPaused = false;
};

class Audio {
public:
    static AudioBackend& backend();
    static void install(std::shared_ptr<AudioBackend> backend);
    // Kept by whichever back end is installed; resource names as the game passed them.
    static AudioRecord& record();

    static void playMusic(const std::string& path, bool loop = true);
    static void stopMusic();
    static void pauseMusic();
    static void resumeMusic();
    static void playEffect(const std::string& path);
    static void preloadEffect(const std::string& path);
    static void pauseAll();
    static void resumeAll();
    static void shutdown();
};

} // namespace pf
