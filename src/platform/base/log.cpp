/*
 * Both error() and printf() build their text and hand it to write(), which keeps the line, then
 * passes it to the sink, then echoes it to stderr. All of them share one process-wide state,
 * created on first use.
 */
#include "platform/base/log.hpp"

#include <algorithm>
#include <cstdio>

namespace pf {
namespace {

constexpr std::size_t KEPT_LINES = 2000;

struct LogState {
    Log::Sink sink;
    bool echo = true;
    bool quiet = false;
    std::vector<std::string> recent;
};

LogState& state() {
    static LogState s;
    return s;
}

} // namespace

void Log::write(std::string_view line) {
    auto& s = state();
    if (s.quiet) return;
    // Dropping the oldest 1000 at once means the remaining lines are shifted down once per 1000
    // writes, not on each one.
    if (s.recent.size() >= KEPT_LINES) s.recent.erase(s.recent.begin(), s.recent.begin() + KEPT_LINES / 2);
    s.recent.emplace_back(line);
    if (s.sink) s.sink(line);
    if (s.echo) std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
}

void Log::error(std::string_view line) {
    // Tested here as well as in write(), so a quiet run never builds the prefixed string.
    if (state().quiet) return;
    write("ERROR: " + std::string(line));
}

void Log::printf(const char* format, ...) {
    if (state().quiet) return;
    // Text past 1023 characters is cut off.
    char buffer[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    write(buffer);
}

void Log::setSink(Sink sink) {
    state().sink = std::move(sink);
}
void Log::setEcho(bool echo) {
    state().echo = echo;
}
void Log::setQuiet(bool quiet) {
    state().quiet = quiet;
}
bool Log::quiet() {
    return state().quiet;
}
const std::vector<std::string>& Log::recent() {
    return state().recent;
}
bool Log::contains(std::string_view line) {
    const auto& r = state().recent;
    // Matches whole lines, so an error is found only with its "ERROR: " prefix.
    return std::find(r.begin(), r.end(), line) != r.end();
}
void Log::clearRecent() {
    state().recent.clear();
}

} // namespace pf
