#pragma once
// The first screen: a progress bar over about a second while the art and sounds are loaded and
// the host prepares its ads, then a wait, with a full bar, for the host to report its start-up ad
// ready. Then the first home screen is pushed over it; it is never shown again. Its first frame
// draws the layout's own pictures only: the sheets, textures and sounds are loaded one a step, done
// well before the 67th step, when the host is first asked. Where the rest of the resources are
// still arriving (a browser), the bar holds at its step until they are in.

#include "platform/scene/loading_bar.hpp"
#include "platform/scene/scene.hpp"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LoadingScene : public pf::Scene {
public:
    static constexpr const char* LAYOUT = "res/csb/Loading.csb";
    static constexpr const char* START_TIMER = "pjwpejfwe";
    static constexpr float START_DELAY_S = 0.1f;
    // The bar moves by a fixed step a frame, whatever the frame took.
    static constexpr float STEP_S = 1.0f / 60;
    static constexpr float ASK_HOST_AFTER_S = 1.1f;

    static constexpr const char* TEXTURES[] = {
        "res/csb/BG9/9pat_mask.png",    "res/csb/BG9/9pat_pan_bg.png",  "res/csb/BG9/9pat_pan_bgd.png",
        "res/csb/BG9/9pat_pan_bot.png", "res/csb/BG9/9pat_pan_top.png", "res/csb/BG9/bg_homeplant.png",
        "res/csb/BG9/bg_light.png",     "res/csb/BG9/BG.png",           "res/csb/BG9/col_pan.png",
        "res/csb/BG9/loading_bg.png",   "res/csb/BG9/logo.png",         "res/csb/BG9/pan_9.png",
        "res/csb/BG9/warning.png",
    };
    // All through the effect preload, the music file too.
    static constexpr const char* SOUNDS[] = {
        "res/sound/blockchoose.mp3",
        "res/sound/streak_1.mp3",
        "res/sound/btn_pause.mp3",
        "res/sound/lose.mp3",
        "res/sound/Block_Misplacing_Sound.mp3",
        "res/sound/highscore.mp3",
        "res/sound/restart.mp3",
        "res/sound/bgm1.mp3",
    };

    static std::shared_ptr<LoadingScene> create();
    // The layout, and the list of what its steps load; false only when the screen itself fails.
    bool init();
    // Nothing left for the steps to load.
    bool preloadsDone() const;
    // Loads at once what the steps have not loaded yet.
    void preloadRest();

    void onShown() override;
    void onHidden() override;
    void update(float dt) override;
    std::string className() const override { return "LoadingScene"; }
    void writeDump(pf::DumpWriter& out) const override;

    pf::LoadingBar* loadingBar = nullptr; // part of the layout
    float elapsed = 0;                    // STEP_S per frame, in single precision
    int steps = 0;                        // frames stepped since the ads were requested

private:
    void startAds();
    void queuePreloads();
    void preloadNext();

    std::vector<std::function<void()>> preloads_; // the sheets, textures and sounds, in order
    std::size_t nextPreload_ = 0;
};
