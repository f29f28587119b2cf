#pragma once
// The way from a play screen back to the home screen. The home screen lives in the shell, above
// the board, so the shell installs this at launch and the play screens' home buttons only call it.

#include <functional>

class GoHome {
public:
    // Replaces the way home (an empty function removes it).
    static void install(std::function<void()> goHome);
    // Opens a new home screen the installed way; false, and nothing happens, when none is installed.
    static bool run();
};
