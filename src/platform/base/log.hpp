#pragma once
// The platform's debug log. Lines go to stderr (or an installed sink) and the newest are kept,
// so tests and the state dump can check what the game wrote.

#include <cstdarg>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class Log {
public:
    using Sink = std::function<void(std::string_view line)>;

    static void write(std::string_view line);
    static void error(std::string_view line); // an error line: "ERROR: " + line
    // printf-style convenience for the game's debug lines.
    static void printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Adds a receiver of every line (none by default); an empty sink removes it.
    static void setSink(Sink sink);
    static void setEcho(bool echo); // echo to stderr (default on; tests turn it off)
    // Drops every line before it is formatted, echoed, passed on or kept: for fuzz runs, where
    // millions of malformed inputs would each log their complaint.
    static void setQuiet(bool quiet);
    static bool quiet();
    static const std::vector<std::string>& recent(); // newest last, at most 2000
    static bool contains(std::string_view line);     // some kept line equals this
    static void clearRecent();
};

} // namespace pf
