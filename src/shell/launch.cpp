#include "shell/launch.hpp"

#include "platform/base/audio.hpp"
#include "platform/base/context.hpp"
#include "platform/scene/director.hpp"

#include <algorithm>

namespace shell {

bool launchApplication(std::unique_ptr<pf::Application> app, pf::Size framePixels,
                       const std::string& viewName) {
    if (!app) return false;
    pf::Application* current = app.get();
    pf::Application::install(std::move(app));
    auto view = std::make_shared<pf::View>();
    view->name = viewName;
    view->frameSize = framePixels;
    pf::Director::instance().setView(view);
    current->initSurfaceAttributes(); // the surface is there already: the attributes go to its view
    pf::applyFrameSize(framePixels);
    return current->applicationDidFinishLaunching();
}

void closeApplication() {
    if (pf::Application* app = pf::Application::current()) app->applicationWillTerminate();
    pf::Audio::shutdown();
    // Every service of the run starts afresh: the screens go (their saves land), the store closes.
    pf::Context::instance().reset();
}

void FramePacer::add(double seconds) {
    pending_ = std::min(pending_ + std::max(0.0, seconds), MAX_CATCH_UP_S);
}

double FramePacer::interval() {
    return std::max(MIN_INTERVAL_S, pf::Director::instance().animationInterval());
}

bool FramePacer::stepOnce() {
    const double step = interval();
    if (pending_ < step) return false;
    pf::Director::instance().step(float(step));
    pending_ -= step;
    return true;
}

double FramePacer::untilNext() const {
    return std::max(0.0, interval() - pending_);
}

} // namespace shell
