#pragma once
// The one way the game plays music and effects and makes the device vibrate, so the player's three
// switches hold everywhere. The flags are read from the store once; afterwards memory is the
// truth, and each switch writes its key the moment it flips.

class SoundManager {
public:
    static constexpr const char* EFFECT_MUTE_KEY = "effectMute";
    static constexpr const char* MUSIC_MUTE_KEY = "musicMute";
    static constexpr const char* VIBRATION_OFF_KEY = "isCloseVibrate";
    static constexpr const char* BUTTON_SOUND = "res/sound/btn_pause.mp3";

    // The manager of this run (pf::Context), created on first use.
    static SoundManager& getInstance();
    // Reads the three flags from the store (tests build their own).
    SoundManager();

    // Restarts `path` as looping music unless music is muted.
    void playBackgroundMusic(const char* path);
    void playEffect(const char* path);
    void playVibrantion(); // sic: the name the game uses

    // The settings switches. Sound flips both mute flags (each on its own, so they stay equal as
    // long as they start equal) and answers whether effects are now muted; vibration answers
    // whether it is now off.
    bool switchSound();
    bool switchVibration();

    bool effectMute = false;
    bool musicMute = false;
    bool isCloseVibrate = false;
};
