/*
 * Keeps one shared record of the opened addresses and the installed handler, so a call to open
 * leaves its trace whether or not anything handles it.
 */
#include "platform/base/open_url.hpp"

#include "platform/base/context.hpp"
#include "platform/base/log.hpp"

namespace pf {
namespace {

struct UrlState {
    OpenUrl::Handler handler;
    std::vector<std::string> opened;
};

UrlState& state() {
    UrlState& s = Context::value<UrlState>(Context::Stage::base);
    return s;
}

} // namespace

bool OpenUrl::open(const std::string& url) {
    // Recorded before the handler runs, so an address the handler refuses is listed too.
    state().opened.push_back(url);
    if (!state().handler) {
        Log::write("open url: " + url);
        return false;
    }
    return state().handler(url);
}

void OpenUrl::setHandler(Handler handler) {
    state().handler = std::move(handler);
}
const std::vector<std::string>& OpenUrl::opened() {
    return state().opened;
}
void OpenUrl::clearOpened() {
    state().opened.clear();
}

} // namespace pf
