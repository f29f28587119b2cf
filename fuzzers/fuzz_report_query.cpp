// libFuzzer entry: any bytes as a request target reaching telemetry-server. The parser answers
// every one: a report of the path's kind whose values are inside their bounds, or a reason; the
// dashboard's filter the same.
// Seeds: fuzzers/seeds/report_query/*

#include "report.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view target(reinterpret_cast<const char*>(data), size);
    const auto [path, query] = ts::splitTarget(target);
    if (path.size() + query.size() > target.size()) __builtin_trap();
    const ts::Limits limits;
    // Every kind, whatever the path says, so each kind's checks see every query.
    for (int k = 0; k < ts::KIND_COUNT; ++k) {
        const ts::Parsed parsed = ts::parseReport(ts::Kind(k), query, limits);
        if (parsed.report.has_value() == !parsed.reason.empty()) __builtin_trap();
        if (!parsed.report) continue;
        const ts::Report& r = *parsed.report;
        if (r.appType != limits.appType || r.deviceId.empty() || r.deviceId.size() > limits.maxText ||
            !ts::validUtf8(r.deviceId) || !ts::validUtf8(r.version) || !ts::validUtf8(r.eventId))
            __builtin_trap();
        if ((r.kind == ts::Kind::AdShow || r.kind == ts::Kind::AdClick) && r.adType != 1 && r.adType != 2)
            __builtin_trap();
        if (r.idfa && (r.idfa->empty() || r.idfa->size() > limits.maxText)) __builtin_trap();
        if (r.frameWidth < 0 || r.frameHeight < 0 || r.openTime < 0 || r.updateTime < 0 || r.level < 0)
            __builtin_trap();
    }
    (void)ts::kindOfPath(path);
    ts::Filter filter;
    std::string reason;
    if (ts::parseFilter(query, filter, reason)) {
        if (filter.fromDay && filter.toDay && *filter.fromDay > *filter.toDay) __builtin_trap();
        if (filter.fromDay) (void)ts::dayText(*filter.fromDay);
    }
    return 0;
}
