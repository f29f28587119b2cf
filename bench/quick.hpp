#pragma once
// The quick pass (BENCH_QUICK=1, as ./test runs every benchmark): each runs its whole path once,
// with a few iterations and its smallest sizes, to show that it still runs and still prints its
// figures. Its numbers are not measurements.

#include <cstdlib>
#include <cstring>

namespace bench {

inline bool quick() {
    static const bool on = [] {
        const char* v = std::getenv("BENCH_QUICK");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return on;
}

// `full` in a real run, `brief` in the quick pass.
template <class T> T fullOrQuick(T full, T brief) {
    return quick() ? brief : full;
}

} // namespace bench
