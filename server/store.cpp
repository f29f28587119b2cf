#include "store.hpp"

#include <algorithm>

namespace ts {

const std::vector<SessionBucket>& sessionBuckets() {
    static const std::vector<SessionBucket> buckets{
        {"under 1 min", 0},    {"1-5 min", 60},      {"5-15 min", 300},
        {"15-30 min", 900},    {"30-60 min", 1800},  {"1 h and more", 3600},
    };
    return buckets;
}

std::vector<LevelRow> funnelFromMaxima(const std::vector<std::pair<std::int64_t, std::int64_t>>& devicesAtMax) {
    auto sorted = devicesAtMax;
    std::sort(sorted.begin(), sorted.end());
    std::vector<LevelRow> rows(sorted.size());
    std::int64_t atOrPast = 0;
    for (std::size_t i = sorted.size(); i-- > 0;) {
        atOrPast += sorted[i].second;
        rows[i] = {sorted[i].first, atOrPast};
    }
    return rows;
}

} // namespace ts
