// libFuzzer entry: any bytes as a scripted-run file. A script is either wholly accepted, with every
// argument inside the bounds the runner converts safely, or refused with a line and a reason.
// Seeds: fuzzers/seeds/script/*

#include "desktop/script.hpp"
#include "platform/base/log.hpp"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        pf::Log::setQuiet(true);
        return true;
    }();
    (void)ready;
    const desktop::Script script =
        desktop::parseScript(std::string_view(reinterpret_cast<const char*>(data), size));
    if (script.errorLine != 0) {
        if (script.error.empty() || !script.commands.empty()) __builtin_trap();
        return 0;
    }
    if (!script.error.empty()) __builtin_trap();
    int line = 0;
    for (const desktop::Command& c : script.commands) {
        if (c.line <= line) __builtin_trap(); // lines in order, one command a line
        line = c.line;
        for (double v : c.numbers)
            if (!std::isfinite(v) || std::abs(v) > 1e9) __builtin_trap();
    }
    return 0;
}
