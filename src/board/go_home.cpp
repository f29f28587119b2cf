/*
 * Keeps one process-wide callback: install() replaces it, and run() calls it, or logs and answers
 * false while it is empty.
 */
#include "board/go_home.hpp"

#include "platform/base/log.hpp"

namespace {
std::function<void()>& installed() {
    static std::function<void()> goHome;
    return goHome;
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
