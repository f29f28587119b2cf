#pragma once
// The reports the game sends, as the server takes them in: which path is which kind, the query
// string decoded, and each report's parameters checked before anything is kept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ts {

enum class Kind { Device, GameTime, AdShow, AdClick, LevelRetention, EventCount };
constexpr int KIND_COUNT = 6;

const char* kindName(Kind kind); // "device", "game_time", ...: also the table's name
const char* kindPath(Kind kind); // "/Device.php", ...: as the game sends it, under the base path
std::optional<Kind> kindOfPath(std::string_view path);

struct Report {
    Kind kind = Kind::Device;
    std::uint64_t id = 0;        // given when it arrives: the same report is never stored twice
    std::int64_t receivedMs = 0; // milliseconds since the epoch
    std::string deviceId;        // virtual_device_id
    std::int64_t appType = 0;
    std::string version; // all but Device
    // Device
    std::int64_t systemType = 0;
    double frameWidth = 0, frameHeight = 0;
    std::optional<std::string> idfa; // absent when empty or all zeros; hashed before it is kept
    // GameTime
    std::int64_t openTime = 0, updateTime = 0;
    // AdShow, AdClick: 1 interstitial, 2 rewarded
    std::int64_t adType = 0;
    // LevelRetention
    std::int64_t level = 0;
    // EventCount
    std::string eventId;
};

struct Limits {
    std::int64_t appType = 43;
    std::size_t maxText = 128; // bytes of a decoded text value
};

// A request target split at the first '?'.
std::pair<std::string_view, std::string_view> splitTarget(std::string_view target);

// Percent-decoding of one query piece ('+' is a space, as in a form); false on a broken escape.
bool percentDecode(std::string_view in, std::string& out);

// The query's pieces decoded, in order; false (with a reason) on a broken escape.
bool parseQuery(std::string_view query, std::vector<std::pair<std::string, std::string>>& out,
                std::string& reason);

// A report of `kind` from its query string, or why it is refused (a short reason for the 400).
struct Parsed {
    std::optional<Report> report;
    std::string reason;
};
Parsed parseReport(Kind kind, std::string_view query, const Limits& limits);

// Whole decimal integers only: an optional '-', digits, no spaces, inside int64.
std::optional<std::int64_t> parseInteger(std::string_view text);
// A plain decimal number (digits, one optional '.', optional fraction), no exponent or sign.
std::optional<double> parseDecimal(std::string_view text);
bool validUtf8(std::string_view text);

// The dashboard's choice: days since the epoch (UTC, by receive time), both ends included.
struct Filter {
    std::optional<std::int64_t> fromDay, toDay;
    std::optional<std::string> version;
};

// The filter from a query string (from=YYYY-MM-DD&to=...&version=...), or why not.
bool parseFilter(std::string_view query, Filter& out, std::string& reason);
std::optional<std::int64_t> parseDay(std::string_view text); // "2027-01-31" -> days since the epoch
std::string dayText(std::int64_t day);

} // namespace ts
