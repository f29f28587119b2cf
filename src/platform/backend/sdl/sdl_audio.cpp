#include "platform/backend/sdl/sdl_audio.hpp"

#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/base/sound_check.hpp"

#include <SDL.h>
#include <filesystem>
#include <fstream>
#include <optional>

namespace pf {

namespace {

constexpr const char* DUMMY_DRIVER = "dummy";

// ALSA prints a page of errors to stderr (and leaks) when the machine has no card, so the drivers
// that reach the hardware through it are only tried with one.
bool hasAlsaCard() {
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos;
}

bool worthTrying(const std::string& driver) {
    if (driver == DUMMY_DRIVER || driver == "disk") return false; // the last resort; a file of samples
    std::error_code ec;
    if (driver == "alsa") return hasAlsaCard();
    if (driver == "sndio") return hasAlsaCard() || std::filesystem::exists("/tmp/sndio", ec); // or its server
    if (driver == "dsp") return std::filesystem::exists("/dev/dsp", ec);
    return true;
}

// The file's bytes when it exists and is whole, else nullopt with a log line naming it. The
// decoder reads these bytes, so the file is read once.
std::optional<std::string> checkedSound(const std::string& path, const char* kind) {
    const std::string full = Files::instance().fullPath(path);
    if (full.empty()) {
        Log::error(std::string("cannot load ") + kind + " " + path + ": not found");
        return std::nullopt;
    }
    std::optional<std::string> bytes = Files::instance().readResource(full);
    const std::string problem = bytes ? soundProblem(*bytes) : "unreadable";
    if (!problem.empty()) {
        Log::error(std::string("cannot load ") + kind + " " + path + ": " + problem);
        return std::nullopt;
    }
    return bytes;
}

SDL_RWops* readerOf(const std::string& bytes) {
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

bool SdlAudio::openWith(const char* driver) {
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER); // whatever SDL_AUDIODRIVER says
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool SdlAudio::openDevice() {
    // A driver the user named is the only one tried before the dummy.
    if (const char* chosen = SDL_getenv("SDL_AUDIODRIVER"); chosen && *chosen) return openWith(nullptr);
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const char* name = SDL_GetAudioDriver(i);
        if (name && worthTrying(name) && openWith(name)) return true;
    }
    return false;
}

bool SdlAudio::open() {
    if (open_) return true;
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (!openDevice()) {
        Log::write("no audio device; sounds play into the dummy audio driver");
        if (!openWith(DUMMY_DRIVER)) {
            Log::error(std::string("audio stays silent: ") + SDL_GetError());
            Mix_Quit();
            return false;
        }
    }
    open_ = true;
    const char* name = SDL_GetCurrentAudioDriver();
    driver_ = name ? name : "";
    Mix_AllocateChannels(EFFECT_CHANNELS);
    return true;
}

void SdlAudio::shutdown() {
    if (!open_) return;
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [path, c] : chunks_)
        if (c) Mix_FreeChunk(c);
    chunks_.clear();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
    driver_.clear();
}

void SdlAudio::playMusic(const std::string& path, bool loop) {
    if (!open_) return;
    Mix_HaltMusic();
    if (music_) Mix_FreeMusic(music_);
    music_ = nullptr;
    musicPaused_ = false;
    std::optional<std::string> bytes = checkedSound(path, "music");
    if (!bytes) return;
    musicBytes_ = std::move(*bytes); // the music streams from them while it plays
    music_ = Mix_LoadMUS_RW(readerOf(musicBytes_), 1);
    if (!music_) {
        Log::error("cannot decode music " + path + ": " + Mix_GetError());
        return;
    }
    if (Mix_PlayMusic(music_, loop ? -1 : 1) == 0) ++musicPlayed_;
}

void SdlAudio::stopMusic() {
    if (open_) Mix_HaltMusic();
    musicPaused_ = false;
}

void SdlAudio::pauseMusic() {
    if (open_) Mix_PauseMusic();
    musicPaused_ = true;
}

void SdlAudio::resumeMusic() {
    if (open_) Mix_ResumeMusic();
    musicPaused_ = false;
}

Mix_Chunk* SdlAudio::chunk(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    const std::optional<std::string> bytes = checkedSound(path, "sound");
    Mix_Chunk* c = bytes ? Mix_LoadWAV_RW(readerOf(*bytes), 1) : nullptr;
    if (!c && bytes) Log::error("cannot load sound " + path + ": " + Mix_GetError());
    chunks_[path] = c;
    return c;
}

void SdlAudio::playEffect(const std::string& path) {
    if (!open_) return;
    Mix_Chunk* c = chunk(path);
    if (!c) return;
    int channel = Mix_PlayChannel(-1, c, 0);
    if (channel < 0) {
        // Every channel busy: the oldest effect makes way for the new one.
        Mix_HaltChannel(Mix_GroupOldest(-1));
        channel = Mix_PlayChannel(-1, c, 0);
    }
    if (channel >= 0) ++effectsPlayed_;
}

void SdlAudio::preloadEffect(const std::string& path) {
    if (!open_ || chunks_.count(path)) return;
    // A long track decoded whole would hold megabytes of samples; music streams from the file, so
    // it is decoded only if it is ever played as an effect.
    const std::string full = Files::instance().fullPath(path);
    std::error_code error;
    const auto bytes = full.empty() ? 0 : std::filesystem::file_size(full, error);
    if (!error && bytes > MAX_PRELOADED_BYTES) {
        Log::write("not decoded ahead (a long track): " + path);
        return;
    }
    chunk(path);
}

void SdlAudio::pauseAll() {
    if (!open_) return;
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void SdlAudio::resumeAll() {
    if (!open_) return;
    Mix_Resume(-1);
    if (!musicPaused_) Mix_ResumeMusic();
}

} // namespace pf
