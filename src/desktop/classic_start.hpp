#pragma once
// `--scene classic` and `--scene move`: a play screen at once, with the sheets the loading screen
// would have put into the caches. For playing and scripting the board without the start-up screens.

#include "desktop/app_factory.hpp"

namespace desktop {

// The sprite sheets of start-up, in their loading order; a missing one is logged and skipped.
void loadStartupSheets();

class ClassicStartApplication : public DesktopApplication {
public:
    static constexpr int LEVEL = 1;

protected:
    bool start() override;
};

// The move-mode screen, entered as its home-screen button does.
class MoveStartApplication : public DesktopApplication {
protected:
    bool start() override;
};

} // namespace desktop
