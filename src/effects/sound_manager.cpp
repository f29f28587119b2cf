#include "effects/sound_manager.hpp"

#include "bridge/bridge.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/context.hpp"
#include "platform/base/kvstore.hpp"

SoundManager& SoundManager::getInstance() {
    // Made from the store of its first use; a reset drops it, so the next run reads its own flags.
    return pf::Context::remade<SoundManager>(pf::Context::Stage::game);
}

SoundManager::SoundManager() {
    auto& store = pf::KeyValueStore::instance();
    effectMute = store.getBool(EFFECT_MUTE_KEY);
    musicMute = store.getBool(MUSIC_MUTE_KEY);
    isCloseVibrate = store.getBool(VIBRATION_OFF_KEY);
}

void SoundManager::playBackgroundMusic(const char* path) {
    if (musicMute || !path) return;
    pf::Audio::stopMusic();
    pf::Audio::playMusic(path, true);
}

void SoundManager::playEffect(const char* path) {
    if (effectMute || !path) return;
    pf::Audio::playEffect(path);
}

void SoundManager::playVibrantion() {
    if (!isCloseVibrate) vibrantion();
}

bool SoundManager::switchSound() {
    auto& store = pf::KeyValueStore::instance();
    effectMute = !effectMute;
    store.setBool(EFFECT_MUTE_KEY, effectMute);
    musicMute = !musicMute;
    store.setBool(MUSIC_MUTE_KEY, musicMute);
    return effectMute;
}

bool SoundManager::switchVibration() {
    isCloseVibrate = !isCloseVibrate;
    pf::KeyValueStore::instance().setBool(VIBRATION_OFF_KEY, isCloseVibrate);
    return isCloseVibrate;
}
