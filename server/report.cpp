/*
 * Turns the text of a request into checked values: a path into a Kind, a query into a Report or a
 * Filter, or else a short reason for the refusal. parseQuery splits and unescapes the query into
 * pairs. parseReport hands them to Params, whose getters each find and check one parameter, while
 * parseFilter walks the pairs itself. The kind decides which parameters a report needs, and the
 * first one that fails ends the parse with no report set. The functions share no state but
 * constants, so they can run on several threads at once.
 */
#include "report.hpp"

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

namespace ts {
namespace {

struct KindInfo {
    Kind kind;
    const char* name;
    const char* path;
};

// kindName and kindPath use the Kind's value as an index, so the rows must stand in the order of
// the enumerators. A new kind needs its row at the matching place.
constexpr std::array<KindInfo, KIND_COUNT> KINDS{{
    {Kind::Device, "device", "/Device.php"},
    {Kind::GameTime, "game_time", "/GameTimeLog.php"},
    {Kind::AdShow, "ad_show", "/app/AdShow.php"},
    {Kind::AdClick, "ad_click", "/app/AdClick.php"},
    {Kind::LevelRetention, "level_retention", "/app/LevelRetention.php"},
    {Kind::EventCount, "event_count", "/app/EventCount.php"},
}};

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The parameters one kind takes. Unknown ones are ignored: an '&' inside a value the game did not
// escape splits it, and a newer game may send more.
class Params {
public:
    // Expects pairs already unescaped by parseQuery, so the limits below count decoded bytes.
    Params(std::vector<std::pair<std::string, std::string>> pairs) : pairs_(std::move(pairs)) {}

    // The value of `name`, or a reason: missing or given twice.
    const std::string* get(const char* name, std::string& reason) const {
        const std::string* found = nullptr;
        // The search goes on after a match, because only the whole list can show a repeat. The
        // pointer returned leads into pairs_ and is good while this object lives.
        for (const auto& [key, value] : pairs_) {
            if (key != name) continue;
            if (found) {
                reason = std::string(name) + ": given twice";
                return nullptr;
            }
            found = &value;
        }
        if (!found) reason = std::string(name) + ": missing";
        return found;
    }

    // Writes `out` only when every check has passed. Sizes are in bytes, not characters: "é"
    // counts as two.
    bool text(const char* name, std::string& out, std::size_t minBytes, std::size_t maxBytes,
              std::string& reason) const {
        const std::string* v = get(name, reason);
        if (!v) return false;
        if (v->size() < minBytes) {
            reason = std::string(name) + ": empty";
            return false;
        }
        if (v->size() > maxBytes) {
            reason = std::string(name) + ": longer than " + std::to_string(maxBytes) + " bytes";
            return false;
        }
        if (!validUtf8(*v)) {
            reason = std::string(name) + ": not UTF-8";
            return false;
        }
        // Testing single bytes is enough, since the bytes of a multi-byte UTF-8 character are all
        // 0x80 or above. The unsigned type matters: as a signed char they would be negative and
        // fail the < 0x20 test.
        for (unsigned char c : *v)
            if (c < 0x20 || c == 0x7F) {
                reason = std::string(name) + ": control character";
                return false;
            }
        out = *v;
        return true;
    }

    bool integer(const char* name, std::int64_t& out, std::int64_t lo, std::int64_t hi,
                 std::string& reason) const {
        const std::string* v = get(name, reason);
        if (!v) return false;
        const auto n = parseInteger(*v);
        if (!n) {
            reason = std::string(name) + ": not an integer";
            return false;
        }
        // Both bounds are inclusive.
        if (*n < lo || *n > hi) {
            reason = std::string(name) + ": out of range";
            return false;
        }
        out = *n;
        return true;
    }

    // Takes no lower bound because parseDecimal accepts no minus sign, so the smallest result is
    // 0.
    bool decimal(const char* name, double& out, double hi, std::string& reason) const {
        const std::string* v = get(name, reason);
        if (!v) return false;
        const auto n = parseDecimal(*v);
        if (!n) {
            reason = std::string(name) + ": not a number";
            return false;
        }
        if (*n > hi) {
            reason = std::string(name) + ": out of range";
            return false;
        }
        out = *n;
        return true;
    }

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

// The trailing underscore keeps the name apart from the INT32_MAX macro of the standard headers.
constexpr std::int64_t INT32_MAX_ = std::numeric_limits<std::int32_t>::max();
constexpr std::int64_t TIME_MAX = 32503680000; // the year 3000, in seconds
constexpr double FRAME_MAX = 100000;           // pixels
constexpr std::size_t VERSION_MAX = 64;

// An advertising id that says "none": empty, or only zeros and dashes (the platforms' "limited").
bool absentIdfa(std::string_view idfa) {
    // An empty id never enters the loop and so counts as absent. One other character, as in
    // "0000-1", makes it a real id.
    for (char c : idfa)
        if (c != '0' && c != '-') return false;
    return true;
}

} // namespace

// The index is not checked: `kind` must be one of the enumerators in the table.
const char* kindName(Kind kind) {
    return KINDS[std::size_t(kind)].name;
}
const char* kindPath(Kind kind) {
    return KINDS[std::size_t(kind)].path;
}

// The match is exact, including case, so the base path and the query must be cut off before the
// call.
std::optional<Kind> kindOfPath(std::string_view path) {
    for (const KindInfo& k : KINDS)
        if (path == k.path) return k.kind;
    return std::nullopt;
}

// Cuts at the first '?' only: "/a?x=1?y" gives "/a" and "x=1?y". Both views point into the
// caller's text and must not outlive it.
std::pair<std::string_view, std::string_view> splitTarget(std::string_view target) {
    const std::size_t q = target.find('?');
    if (q == std::string_view::npos) return {target, {}};
    return {target.substr(0, q), target.substr(q + 1)};
}

// The result may hold any byte, even zero; Params::text checks it later. On false, `out` keeps
// what was decoded so far.
bool percentDecode(std::string_view in, std::string& out) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char c = in[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%') {
            // Both digits must exist. In "%4" i is 0 and the size 2, so 0 + 2 >= 2 refuses it;
            // "%41" passes and gives 4 * 16 + 1 = 65, 'A'.
            if (i + 2 >= in.size()) return false;
            const int hi = hexValue(in[i + 1]), lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out += char(hi * 16 + lo);
            i += 2;
        } else {
            out += c;
        }
    }
    return true;
}

bool parseQuery(std::string_view query, std::vector<std::pair<std::string, std::string>>& out,
                std::string& reason) {
    // Splitting comes before unescaping, so an escaped "%26" stays inside its value instead of
    // starting a new pair.
    out.clear();
    std::size_t start = 0;
    // start may equal the size, after a trailing '&' or for an empty query; the piece is then
    // empty and skipped. The step to end + 1 passes the size and ends the loop.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        const std::string_view piece = query.substr(start, end - start);
        if (!piece.empty()) {
            const std::size_t eq = piece.find('=');
            std::string key, value;
            // Without '=', eq is npos and the whole piece becomes a key with an empty value. With
            // several, the first one splits: "a=b=c" gives "a" and "b=c".
            if (!percentDecode(piece.substr(0, eq), key) ||
                (eq != std::string_view::npos && !percentDecode(piece.substr(eq + 1), value))) {
                reason = "broken percent escape";
                return false;
            }
            out.emplace_back(std::move(key), std::move(value));
        }
        start = end + 1;
    }
    return true;
}

std::optional<std::int64_t> parseInteger(std::string_view text) {
    bool negative = false;
    std::size_t i = 0;
    if (!text.empty() && text[0] == '-') {
        negative = true;
        i = 1;
    }
    // Nineteen digits reach at most 9999999999999999999, which fits in 64 unsigned bits, so the
    // sum below cannot wrap. Leading zeros count as digits, and a lone "-" is refused.
    if (i == text.size() || text.size() - i > 19) return std::nullopt;
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        value = value * 10 + std::uint64_t(text[i] - '0');
    }
    // The negative side reaches one further, to 9223372036854775808. That magnitude has no
    // positive int64 to negate, so the minimum is returned directly.
    const std::uint64_t limit = negative ? std::uint64_t(std::numeric_limits<std::int64_t>::max()) + 1
                                         : std::uint64_t(std::numeric_limits<std::int64_t>::max());
    if (value > limit) return std::nullopt;
    if (negative) return value == limit ? std::numeric_limits<std::int64_t>::min() : -std::int64_t(value);
    return std::int64_t(value);
}

std::optional<double> parseDecimal(std::string_view text) {
    if (text.empty() || text.size() > 32) return std::nullopt;
    double whole = 0, scale = 1;
    bool point = false, digits = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
        } else if (c >= '0' && c <= '9') {
            digits = true;
            if (point) {
                scale /= 10;
                whole += (c - '0') * scale;
            } else {
                whole = whole * 10 + (c - '0');
            }
        } else {
            return std::nullopt;
        }
    }
    if (!digits || !std::isfinite(whole)) return std::nullopt;
    return whole;
}

// The lead byte tells how many bytes follow and gives the top bits; each following byte adds six.
// For C3 A9, code starts at 3 and becomes 3 * 64 + 41 = 233, "é".
bool validUtf8(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t extra;
        std::uint32_t code;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            extra = 1, code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2, code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3, code = c & 0x07;
        } else {
            return false;
        }
        // i + extra is the index of the character's last byte, so a character cut off at the end
        // of the text is refused before it is read.
        if (i + extra >= text.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto n = static_cast<unsigned char>(text[i + k]);
            if ((n & 0xC0) != 0x80) return false;
            code = (code << 6) | (n & 0x3F);
        }
        // Overlong forms, surrogates and code points past U+10FFFF.
        if ((extra == 2 && code < 0x800) || (extra == 3 && (code < 0x10000 || code > 0x10FFFF)) ||
            (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

// Returns days since 1970-01-01, so "1970-01-02" is 1. The fixed length of ten is checked first,
// which keeps the reads in num inside the text.
std::optional<std::int64_t> parseDay(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    auto num = [&](std::size_t at, std::size_t len) {
        int v = 0;
        for (std::size_t i = at; i < at + len; ++i) {
            if (text[i] < '0' || text[i] > '9') return -1;
            v = v * 10 + (text[i] - '0');
        }
        return v;
    };
    const int y = num(0, 4), m = num(5, 2), d = num(8, 2);
    if (y < 0 || m < 0 || d < 0) return std::nullopt;
    const std::chrono::year_month_day date{std::chrono::year(y), std::chrono::month(unsigned(m)),
                                           std::chrono::day(unsigned(d))};
    // ok() knows the calendar: month 13 or 2023-02-29 fails here, though all its digits are fine.
    if (!date.ok()) return std::nullopt;
    return std::chrono::sys_days(date).time_since_epoch().count();
}

// The reverse of parseDay: 0 gives "1970-01-01".
std::string dayText(std::int64_t day) {
    const std::chrono::year_month_day date{std::chrono::sys_days(std::chrono::days(day))};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()));
    return text;
}

// Unknown keys are skipped, and of a repeated key the last non-empty value counts. After false,
// `out` may be partly filled and should not be used.
bool parseFilter(std::string_view query, Filter& out, std::string& reason) {
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!parseQuery(query, pairs, reason)) return false;
    out = {};
    for (const auto& [key, value] : pairs) {
        if (value.empty()) continue; // an empty form field: no bound
        if (key == "from" || key == "to") {
            const auto day = parseDay(value);
            if (!day) {
                reason = key + ": not a date (YYYY-MM-DD)";
                return false;
            }
            (key == "from" ? out.fromDay : out.toDay) = *day;
        } else if (key == "version") {
            // The same 64 bytes as VERSION_MAX: a longer version could match no report that
            // parseReport lets through.
            if (value.size() > 64 || !validUtf8(value)) {
                reason = "version: not a version";
                return false;
            }
            out.version = value;
        }
    }
    // Compared only when both bounds are given. Equal days are allowed.
    if (out.fromDay && out.toDay && *out.fromDay > *out.toDay) {
        reason = "from is after to";
        return false;
    }
    return true;
}

// On success `report` is set and `reason` stays empty, as the helpers write a reason only when
// they fail.
Parsed parseReport(Kind kind, std::string_view query, const Limits& limits) {
    Parsed result;
    std::vector<std::pair<std::string, std::string>> pairs;
    if (!parseQuery(query, pairs, result.reason)) return result;
    const Params p(std::move(pairs));
    Report r;
    r.kind = kind;
    std::string& why = result.reason;
    if (!p.text("virtual_device_id", r.deviceId, 1, limits.maxText, why)) return result;
    // The full int64 range is let through, so a wrong app type gets the clearer message of the
    // next check.
    if (!p.integer("app_type", r.appType, std::numeric_limits<std::int64_t>::min(),
                   std::numeric_limits<std::int64_t>::max(), why))
        return result;
    if (r.appType != limits.appType) {
        why = "app_type: not " + std::to_string(limits.appType);
        return result;
    }
    // A minimum of 0 lets the version be empty, but the parameter itself must still be sent.
    if (kind != Kind::Device && !p.text("version", r.version, 0, VERSION_MAX, why)) return result;
    switch (kind) {
    case Kind::Device: {
        // Read into a local first, so an id that means "none" leaves r.idfa as it was. The id is
        // still in plain form here; Ingest::protectIdfa deals with it later.
        std::string idfa;
        if (!p.integer("system_type", r.systemType, 0, INT32_MAX_, why) ||
            !p.decimal("frame_width", r.frameWidth, FRAME_MAX, why) ||
            !p.decimal("frame_height", r.frameHeight, FRAME_MAX, why) ||
            !p.text("idfa", idfa, 0, limits.maxText, why))
            return result;
        if (!absentIdfa(idfa)) r.idfa = std::move(idfa);
        break;
    }
    case Kind::GameTime:
        if (!p.integer("open_time", r.openTime, 0, TIME_MAX, why) ||
            !p.integer("update_time", r.updateTime, 0, TIME_MAX, why))
            return result;
        break;
    // Both ad reports carry the same field; r.kind, set above, keeps them apart.
    case Kind::AdShow:
    case Kind::AdClick:
        if (!p.integer("ad_type", r.adType, 1, 2, why)) return result;
        break;
    case Kind::LevelRetention:
        if (!p.integer("level", r.level, 0, INT32_MAX_, why)) return result;
        break;
    case Kind::EventCount:
        if (!p.text("event_id", r.eventId, 1, limits.maxText, why)) return result;
        break;
    }
    result.report = std::move(r);
    return result;
}

} // namespace ts
