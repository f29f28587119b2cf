#include "platform/base/audio.hpp"

#include "platform/base/context.hpp"
namespace pf {
namespace {

void keep(std::vector<std::string>& list, const std::string& path) {
    if (list.size() >= AudioRecord::MAX_KEPT)
        list.erase(list.begin(), list.begin() + AudioRecord::MAX_KEPT / 2);
    list.push_back(path);
}

// Plays nothing; the facade records every request whatever back end is installed.
class SilentAudio final : public AudioBackend {
public:
    void playMusic(const std::string&, bool) override {}
    void stopMusic() override {}
    void pauseMusic() override {}
    void resumeMusic() override {}
    void playEffect(const std::string&) override {}
    void preloadEffect(const std::string&) override {}
    void pauseAll() override {}
    void resumeAll() override {}
    void shutdown() override {}
};

// Until a program installs its back end (and after a reset): silence, with the record kept.
struct InstalledAudio {
    std::shared_ptr<AudioBackend> backend;
};
std::shared_ptr<AudioBackend>& installed() {
    std::shared_ptr<AudioBackend>& b = Context::value<InstalledAudio>(Context::Stage::base).backend;
    if (!b) b = std::make_shared<SilentAudio>();
    return b;
}

} // namespace

AudioBackend& Audio::backend() {
    return *installed();
}
void Audio::install(std::shared_ptr<AudioBackend> backend) {
    installed() = backend ? std::move(backend) : std::make_shared<SilentAudio>();
}
AudioRecord& Audio::record() {
    return Context::value<AudioRecord>(Context::Stage::base);
}

void Audio::playMusic(const std::string& path, bool loop) {
    keep(record().music, path);
    record().currentMusic = path;
    record().musicPaused = false;
    backend().playMusic(path, loop);
}
void Audio::stopMusic() {
    record().currentMusic.clear();
    backend().stopMusic();
}
void Audio::pauseMusic() {
    record().musicPaused = true;
    backend().pauseMusic();
}
void Audio::resumeMusic() {
    record().musicPaused = false;
    backend().resumeMusic();
}
void Audio::playEffect(const std::string& path) {
    keep(record().effects, path);
    backend().playEffect(path);
}
void Audio::preloadEffect(const std::string& path) {
    keep(record().preloaded, path);
    backend().preloadEffect(path);
}
void Audio::pauseAll() {
    record().allPaused = true;
    backend().pauseAll();
}
void Audio::resumeAll() {
    record().allPaused = false;
    backend().resumeAll();
}
void Audio::shutdown() {
    backend().shutdown();
}

} // namespace pf
