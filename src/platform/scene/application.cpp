#include "platform/scene/application.hpp"

namespace pf {
namespace {
std::unique_ptr<Application>& slot() {
    static std::unique_ptr<Application> app;
    return app;
}
} // namespace

Application* Application::current() {
    return slot().get();
}

void Application::install(std::unique_ptr<Application> app) {
    slot() = std::move(app); // an earlier instance is destroyed here
}

} // namespace pf
