#include "desktop/app_factory.hpp"

#include "board/design_size.hpp"
#include "desktop/classic_start.hpp"
#include "desktop/demo_scene.hpp"
#include "platform/base/audio.hpp"
#include "platform/scene/design_resolution.hpp"
#include "platform/scene/director.hpp"

namespace desktop {

bool DesktopApplication::applicationDidFinishLaunching() {
    pf::Director& director = pf::Director::instance();
    director.setDesignResolution(DESIGN_SIZE, pf::fitDesign(director.frameSize(), DESIGN_SIZE).policy);
    director.setAnimationInterval(pf::FRAME_INTERVAL);
    return start();
}

void DesktopApplication::applicationDidEnterBackground() {
    pf::Director::instance().stopAnimation();
    pf::Audio::pauseAll();
}

void DesktopApplication::applicationWillEnterForeground() {
    pf::Director::instance().startAnimation();
    pf::Audio::resumeAll();
}

std::unique_ptr<pf::Application> makeApplication(const std::string& scene) {
    if (scene == "demo") return std::make_unique<DemoApplication>();
    if (scene == "classic") return std::make_unique<ClassicStartApplication>();
    return nullptr;
}

} // namespace desktop
