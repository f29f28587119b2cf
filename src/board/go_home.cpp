/*
 * Holds a single callback in the game-stage context, which install() replaces and run() calls.
 */
#include "board/go_home.hpp"

#include "platform/base/context.hpp"
#include "platform/base/log.hpp"

namespace {
struct WayHome {
    std::function<void()> goHome;
};
// Returned by reference, so install() writes the very slot that run() tests.
std::function<void()>& installed() {
    return pf::Context::value<WayHome>(pf::Context::Stage::game).goHome; // none after a reset
}
} // namespace

void GoHome::install(std::function<void()> goHome) {
    installed() = std::move(goHome);
}

bool GoHome::run() {
    if (!installed()) {
        pf::Log::write("no home screen to go to");
        return false;
    }
    installed()();
    return true;
}
