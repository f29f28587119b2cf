/*
 * Plays music and effects through SDL_mixer, whose functions are called through a table of
 * pointers that is either linked in or bound from a library at run time. open() loads that table
 * once, then tries the audio drivers in turn and falls back to the dummy one; shutdown() undoes
 * the device part but keeps the table. While open_ is false the play calls do nothing. Effects are
 * decoded whole and cached by path, whereas one piece of music at a time streams from bytes held
 * in musicBytes_. musicPaused_ remembers a pause of the music alone, so that resumeAll() does not
 * undo it.
 */
#include "platform/backend/sdl/sdl_audio.hpp"

#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/base/shared_library.hpp"
#include "platform/base/sound_check.hpp"

#include <SDL.h>
#include <filesystem>
#include <fstream>
#include <optional>

namespace pf {

// The SDL_mixer functions the back end calls.
#define PF_MIXER_CALLS(X)                                                                                    \
    X(Init)                                                                                                  \
    X(Quit)                                                                                                  \
    X(OpenAudio)                                                                                             \
    X(CloseAudio)                                                                                            \
    X(AllocateChannels)                                                                                      \
    X(LoadWAV_RW)                                                                                            \
    X(FreeChunk)                                                                                             \
    X(PlayChannel)                                                                                           \
    X(HaltChannel)                                                                                           \
    X(GroupOldest)                                                                                           \
    X(Pause)                                                                                                 \
    X(Resume)                                                                                                \
    X(LoadMUS_RW)                                                                                            \
    X(FreeMusic)                                                                                             \
    X(PlayMusic)                                                                                             \
    X(HaltMusic)                                                                                             \
    X(PauseMusic)                                                                                            \
    X(ResumeMusic)

// One pointer per name in PF_MIXER_CALLS, typed from the SDL_mixer header. decltype does not
// evaluate its operand, so the table itself needs no link to the library. A new mixer call is
// added to that list and is then declared, linked and bound with the rest.
struct MixerCalls {
// NOLINTNEXTLINE(bugprone-macro-parentheses): a member's name, not an expression
#define PF_MIXER_FIELD(name) decltype(&Mix_##name) name = nullptr;
    PF_MIXER_CALLS(PF_MIXER_FIELD)
#undef PF_MIXER_FIELD
};

namespace {

// The browser build links SDL_mixer in and opens nothing.
std::shared_ptr<const MixerCalls> openMixer([[maybe_unused]] const std::string& file,
                                            [[maybe_unused]] std::string& error) {
#ifdef __EMSCRIPTEN__
    auto calls = std::make_shared<MixerCalls>();
#define PF_MIXER_LINK(name) calls->name = &Mix_##name;
    PF_MIXER_CALLS(PF_MIXER_LINK)
#undef PF_MIXER_LINK
    return calls;
#else
    return openCalls<MixerCalls>(file, error, [](SharedLibrary& library, MixerCalls& calls) {
// NOLINTNEXTLINE(bugprone-macro-parentheses): a member's name, not an expression
#define PF_MIXER_BIND(name) &&library.bind(calls.name, "Mix_" #name)
        // Expands to true && library.bind(calls.Init, "Mix_Init") && ..., so binding stops at the
        // first name that fails and the result is true only when all were bound.
        return true PF_MIXER_CALLS(PF_MIXER_BIND);
#undef PF_MIXER_BIND
    });
#endif
}

constexpr const char* DUMMY_DRIVER = "dummy";

// ALSA prints a page of errors to stderr (and leaks) when the machine has no card, so the drivers
// that reach the hardware through it are only tried with one.
bool hasAlsaCard() {
    // A file that cannot be opened or has no first line counts as no card.
    std::ifstream cards("/proc/asound/cards");
    std::string first;
    return cards && std::getline(cards, first) && first.find("no soundcards") == std::string::npos;
}

bool worthTrying(const std::string& driver) {
    if (driver == DUMMY_DRIVER || driver == "disk") return false; // the last resort; a file of samples
    // With an error_code, exists() reports a failed lookup as false instead of throwing.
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
    // Missing bytes get a problem text too, so a return below this check always holds a value.
    const std::string problem = bytes ? soundProblem(*bytes) : "unreadable";
    if (!problem.empty()) {
        Log::error(std::string("cannot load ") + kind + " " + path + ": " + problem);
        return std::nullopt;
    }
    return bytes;
}

// The reader points into the string and copies nothing: the string has to stay alive and unchanged
// for as long as SDL reads from it.
SDL_RWops* readerOf(const std::string& bytes) {
    return SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
}

} // namespace

// Starts the audio subsystem with the named driver, or with SDL's own choice when driver is null.
// The hint has to be set first, because SDL picks its driver while initialising.
bool SdlAudio::openWith(const char* driver) {
    if (driver)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER); // whatever SDL_AUDIODRIVER says
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    // 44100 Hz, signed 16-bit, stereo; 1024 sample frames are about 23 ms of sound per buffer.
    if (mix_->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        // Without this the subsystem would stay up with the failed driver, and the next attempt's
        // hint would have no effect.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    return true;
}

bool SdlAudio::openDevice() {
    // A driver the user named is the only one tried before the dummy.
    if (const char* chosen = SDL_getenv("SDL_AUDIODRIVER"); chosen && *chosen) return openWith(nullptr);
    // Goes through the drivers in SDL's own order, and the first one that opens wins. False leaves
    // the dummy driver to open().
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
        const char* name = SDL_GetAudioDriver(i);
        if (name && worthTrying(name) && openWith(name)) return true;
    }
    return false;
}

bool SdlAudio::open() {
    if (open_) return true;
    // A library that failed to open is not tried again, so its error is logged once. A failed
    // device sets no such flag, and a later open() tries the drivers anew.
    if (libraryMissing_) return false;
    if (!mix_) {
        std::string error;
        mix_ = openMixer(library_, error);
        if (!mix_) {
            Log::error("audio stays silent: cannot open " + library_ + " (" + error + ")");
            libraryMissing_ = true;
            return false;
        }
    }
    // Balanced by the Quit on the failure path below and by the one in shutdown().
    mix_->Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (!openDevice()) {
        Log::write("no audio device; sounds play into the dummy audio driver");
        if (!openWith(DUMMY_DRIVER)) {
            Log::error(std::string("audio stays silent: ") + SDL_GetError());
            mix_->Quit();
            return false;
        }
    }
    open_ = true;
    const char* name = SDL_GetCurrentAudioDriver();
    // The name can be null, which a std::string must not be built from.
    driver_ = name ? name : "";
    mix_->AllocateChannels(EFFECT_CHANNELS);
    return true;
}

// Sounds are halted and freed before the device is closed. mix_ stays loaded, so a later open()
// goes straight to the drivers.
void SdlAudio::shutdown() {
    if (!open_) return;
    mix_->HaltChannel(-1);
    mix_->HaltMusic();
    // A failed load is cached as null, hence the test before freeing.
    for (auto& [path, c] : chunks_)
        if (c) mix_->FreeChunk(c);
    chunks_.clear();
    if (music_) mix_->FreeMusic(music_);
    music_ = nullptr;
    mix_->CloseAudio();
    mix_->Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    open_ = false;
    driver_.clear();
}

void SdlAudio::playMusic(const std::string& path, bool loop) {
    if (!open_) return;
    mix_->HaltMusic();
    // The old music streams from musicBytes_, so it has to be freed before those bytes are
    // replaced. The old track has therefore stopped even when the new one turns out to be missing
    // or damaged.
    if (music_) mix_->FreeMusic(music_);
    music_ = nullptr;
    musicPaused_ = false;
    std::optional<std::string> bytes = checkedSound(path, "music");
    if (!bytes) return;
    musicBytes_ = std::move(*bytes); // the music streams from them while it plays
    // The reader is made after the move, from the member that lives on, not from the local string.
    // The 1 hands the reader to the mixer, which frees it.
    music_ = mix_->LoadMUS_RW(readerOf(musicBytes_), 1);
    if (!music_) {
        Log::error("cannot decode music " + path + ": " + SDL_GetError());
        return;
    }
    // Here -1 repeats without end and 1 plays the track once. Only a successful start is counted.
    if (mix_->PlayMusic(music_, loop ? -1 : 1) == 0) ++musicPlayed_;
}

void SdlAudio::stopMusic() {
    if (open_) mix_->HaltMusic();
    musicPaused_ = false;
}

// The flag is set even when audio is closed; resumeAll() reads it to leave this music paused.
void SdlAudio::pauseMusic() {
    if (open_) mix_->PauseMusic();
    musicPaused_ = true;
}

void SdlAudio::resumeMusic() {
    if (open_) mix_->ResumeMusic();
    musicPaused_ = false;
}

// Returns the decoded effect, or null when it cannot be loaded. The null is cached as well, so a
// bad file is logged once and not read again until shutdown() empties the cache. Callers check
// open_ first, since loading goes through mix_.
Mix_Chunk* SdlAudio::chunk(const std::string& path) {
    if (auto it = chunks_.find(path); it != chunks_.end()) return it->second;
    const std::optional<std::string> bytes = checkedSound(path, "sound");
    // The effect is decoded whole during this call, so the local bytes may go afterwards; music
    // cannot be loaded this way.
    Mix_Chunk* c = bytes ? mix_->LoadWAV_RW(readerOf(*bytes), 1) : nullptr;
    if (!c && bytes) Log::error("cannot load sound " + path + ": " + SDL_GetError());
    chunks_[path] = c;
    return c;
}

void SdlAudio::playEffect(const std::string& path) {
    if (!open_) return;
    Mix_Chunk* c = chunk(path);
    if (!c) return;
    // Channel -1 means any free one, and 0 means no repeats, so the effect sounds once.
    int channel = mix_->PlayChannel(-1, c, 0);
    if (channel < 0) {
        // Every channel busy: the oldest effect makes way for the new one.
        mix_->HaltChannel(mix_->GroupOldest(-1));
        channel = mix_->PlayChannel(-1, c, 0);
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
    // On failure file_size returns the largest possible value, which would pass for a long track,
    // so the error is tested first. With an error or an empty path the call goes on to chunk(),
    // which logs a failed load.
    if (!error && bytes > MAX_PRELOADED_BYTES) {
        Log::write("not decoded ahead (a long track): " + path);
        return;
    }
    chunk(path);
}

// Leaves musicPaused_ alone: after pauseMusic(), pauseAll() and resumeAll() the effects go on and
// the music stays paused.
void SdlAudio::pauseAll() {
    if (!open_) return;
    mix_->Pause(-1);
    mix_->PauseMusic();
}

void SdlAudio::resumeAll() {
    if (!open_) return;
    mix_->Resume(-1);
    if (!musicPaused_) mix_->ResumeMusic();
}

} // namespace pf
