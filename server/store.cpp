#include "store.hpp"

namespace ts {

const std::vector<SessionBucket>& sessionBuckets() {
    static const std::vector<SessionBucket> buckets{
        {"under 1 min", 0}, {"1-5 min", 60},     {"5-15 min", 300},
        {"15-30 min", 900}, {"30-60 min", 1800}, {"1 h and more", 3600},
    };
    return buckets;
}

std::vector<LevelRow> funnelFromSteps(const std::vector<LevelStep>& steps,
                                      const std::vector<std::int64_t>& levels) {
    std::vector<LevelRow> rows;
    for (const std::int64_t level : levels) {
        std::int64_t reached = 0;
        for (const LevelStep& s : steps)
            if (s.below < level && level <= s.upTo) reached += s.devices;
        rows.push_back({level, reached});
    }
    return rows;
}

} // namespace ts
