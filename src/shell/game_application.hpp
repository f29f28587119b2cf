#pragma once
// The game's application object: what runs when the host starts the game view, when launching
// has finished, and when the game goes to the background and comes back.
//
// Launch, in order: the view, the frame interval, the design resolution and content scale, the
// launch reports, the launch counter, the search paths, the loading screen. Where the entry holds
// it (pf::Director::holdUntilFirstFrame), the launch counter waits for the first frame. A return after more
// than ten whole seconds away offers a background ad break on whatever screen is running.

#include "platform/scene/application.hpp"
#include "platform/scene/design_resolution.hpp"

#include <cstdint>

class GameApplication : public pf::Application {
public:
    static constexpr const char* VIEW_NAME = "Tilvane"; // only when the platform brings no view
    static constexpr int LAUNCH_COUNT_LIMIT = 3;        // the counter stops here
    static constexpr int FUNNEL_LAUNCHES = 2;           // the new-user funnel follows these first launches
    static constexpr std::int64_t BACKGROUND_AD_AFTER_S = 11; // whole clock seconds away
    static constexpr const char* SEARCH_PATHS[] = {"res", "res/csb", "res/csb2", "res/csb/widget"};

    GameApplication();
    ~GameApplication() override; // shuts the audio down
    GameApplication(const GameApplication&) = delete;
    GameApplication& operator=(const GameApplication&) = delete;

    void initSurfaceAttributes() override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
    void applicationWillTerminate() override;

    // How a frame of this many pixels shows the design: the whole width when the frame is taller
    // than the design, else the whole height.
    static pf::ViewFit designFitFor(pf::Size framePixels);

    bool inBackground = false;
    std::int64_t backgroundTime = 0; // clock seconds when the game last went to the background

private:
    static void countLaunch();
};
