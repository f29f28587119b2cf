/*
 * Holds the installed application in a single Context slot: install() takes ownership, and
 * current() lends a raw pointer, valid at most until the next install().
 */
#include "platform/scene/application.hpp"

#include "platform/base/context.hpp"
namespace pf {
namespace {
struct InstalledApplication {
    std::unique_ptr<Application> app;
};
std::unique_ptr<Application>& slot() {
    return Context::value<InstalledApplication>(Context::Stage::scenes).app;
}
} // namespace

Application* Application::current() {
    return slot().get();
}

void Application::install(std::unique_ptr<Application> app) {
    slot() = std::move(app); // an earlier instance is destroyed here
}

} // namespace pf
