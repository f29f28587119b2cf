#include "store.hpp"

#include <algorithm>

namespace ts {

const std::vector<SessionBucket>& sessionBuckets() {
    static const std::vector<SessionBucket> buckets{
        {"under 1 min", 0}, {"1-5 min", 60},     {"5-15 min", 300},
        {"15-30 min", 900}, {"30-60 min", 1800}, {"1 h and more", 3600},
    };
    return buckets;
}

std::vector<LevelRow> funnelFromMaxima(const std::vector<std::pair<std::int64_t, std::int64_t>>& devicesAtMax,
                                       const std::vector<std::int64_t>& levelsReported) {
    std::vector<std::int64_t> levels = levelsReported;
    for (const auto& m : devicesAtMax)
        levels.push_back(m.first);
    std::sort(levels.begin(), levels.end());
    levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
    std::vector<LevelRow> rows;
    for (const std::int64_t level : levels) {
        std::int64_t reached = 0;
        for (const auto& [highest, devices] : devicesAtMax)
            if (highest >= level) reached += devices;
        rows.push_back({level, reached});
    }
    return rows;
}

} // namespace ts
