#include "dashboard.hpp"

#include "http_server.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

namespace ts {
namespace {

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            if (c < 0x20) {
                char esc[8];
                std::snprintf(esc, sizeof esc, "\\u%04x", c);
                out += esc;
            } else {
                out += char(c);
            }
        }
    }
    return out + "\"";
}

std::string html(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string n(std::int64_t v) {
    return std::to_string(v);
}

std::string percent(std::int64_t part, std::int64_t whole) {
    if (whole <= 0) return "–";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%", 100.0 * double(part) / double(whole));
    return text;
}

const char* adTypeName(std::int64_t type) {
    return type == 1 ? "interstitial" : type == 2 ? "rewarded" : "other";
}

// One JSON array of objects, an object a row.
template <class Rows, class Object> std::string jsonArray(const Rows& rows, Object object) {
    std::string out = "[";
    for (std::size_t i = 0; i < rows.size(); ++i)
        out += (i ? ",{" : "{") + object(rows[i], i) + "}";
    return out + "]";
}

std::string jsonDevices(const Dashboard& d) {
    return jsonArray(d.devices, [](const auto& r, std::size_t) {
        return "\"day\":\"" + dayText(r.day) + "\",\"new\":" + n(r.fresh) +
               ",\"returning\":" + n(r.returning);
    });
}
std::string jsonLaunches(const Dashboard& d) {
    return jsonArray(d.launches, [](const auto& r, std::size_t) {
        return "\"day\":\"" + dayText(r.day) + "\",\"launches\":" + n(r.count);
    });
}
std::string jsonSessions(const Dashboard& d) {
    return jsonArray(d.sessions, [](const auto& r, std::size_t i) {
        return "\"bucket\":" + jsonString(r.label) +
               ",\"from_seconds\":" + n(sessionBuckets()[i].fromSeconds) + ",\"sessions\":" + n(r.count);
    });
}
std::string jsonAds(const Dashboard& d) {
    return jsonArray(d.ads, [](const auto& r, std::size_t) {
        char ctr[32];
        std::snprintf(ctr, sizeof ctr, "%.4f", r.shown ? double(r.clicked) / double(r.shown) : 0.0);
        return "\"ad_type\":" + n(r.adType) + ",\"name\":\"" + adTypeName(r.adType) +
               "\",\"shown\":" + n(r.shown) + ",\"clicked\":" + n(r.clicked) + ",\"ctr\":" + ctr;
    });
}
std::string jsonLevels(const Dashboard& d) {
    return jsonArray(d.levels, [](const auto& r, std::size_t) {
        return "\"level\":" + n(r.level) + ",\"devices\":" + n(r.devices);
    });
}
std::string jsonEvents(const Dashboard& d) {
    return jsonArray(d.events, [](const auto& r, std::size_t) {
        return "\"day\":\"" + dayText(r.day) + "\",\"event_id\":" + jsonString(r.eventId) +
               ",\"count\":" + n(r.count);
    });
}

std::string jsonStats(const Counters& c) {
    std::string out = "{\"stored\":{";
    for (int k = 0; k < KIND_COUNT; ++k)
        out += std::string(k ? "," : "") + "\"" + kindName(Kind(k)) + "\":" + n(std::int64_t(c.stored[k]));
    return out + "},\"rejected\":" + n(std::int64_t(c.rejected)) +
           ",\"not_found\":" + n(std::int64_t(c.notFound)) +
           ",\"unavailable\":" + n(std::int64_t(c.unavailable)) +
           ",\"malformed\":" + n(std::int64_t(c.malformed)) +
           ",\"connections\":" + n(std::int64_t(c.connections)) + "}";
}

// ---- charts -----------------------------------------------------------------------------------

const char* const COLOURS[] = {"#2f6fde", "#f08a24", "#2ca25f", "#c0392b", "#8e44ad", "#7f8c8d"};

struct Series {
    std::string name;
    std::vector<std::int64_t> values;
};

// Grouped vertical bars, one group per label; each bar carries its number as a tooltip.
std::string barChart(const std::string& id, const std::vector<std::string>& labels,
                     const std::vector<Series>& series) {
    const int width = 640, height = 220, left = 44, bottom = 40, top = 16;
    std::int64_t peak = 1;
    for (const auto& s : series)
        for (auto v : s.values)
            peak = std::max(peak, v);
    std::string svg = "<svg id=\"" + id + "\" class=\"chart\" viewBox=\"0 0 " + n(width) + " " + n(height) +
                      "\" role=\"img\" xmlns=\"http://www.w3.org/2000/svg\">";
    const int plotW = width - left - 8, plotH = height - bottom - top;
    svg += "<line x1=\"" + n(left) + "\" y1=\"" + n(top + plotH) + "\" x2=\"" + n(width - 8) + "\" y2=\"" +
           n(top + plotH) + "\" stroke=\"#999\"/>";
    svg += "<text x=\"" + n(left - 6) + "\" y=\"" + n(top + 4) + "\" text-anchor=\"end\" class=\"axis\">" +
           n(peak) + "</text><text x=\"" + n(left - 6) + "\" y=\"" + n(top + plotH) +
           "\" text-anchor=\"end\" class=\"axis\">0</text>";
    if (labels.empty()) {
        svg += "<text x=\"" + n(width / 2) + "\" y=\"" + n(height / 2) +
               "\" text-anchor=\"middle\" class=\"empty\">no reports yet</text>";
    }
    const double group = labels.empty() ? 0 : double(plotW) / double(labels.size());
    const double bar = series.empty() ? 0 : std::clamp(group * 0.8 / double(series.size()), 1.0, 56.0);
    const std::size_t labelEvery = std::max<std::size_t>(1, labels.size() / 12);
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const double x0 = left + group * double(i) + (group - bar * double(series.size())) / 2;
        for (std::size_t s = 0; s < series.size(); ++s) {
            const std::int64_t v = i < series[s].values.size() ? series[s].values[i] : 0;
            const double h = double(plotH) * double(v) / double(peak);
            char rect[256];
            std::snprintf(rect, sizeof rect,
                          "<rect x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\" fill=\"%s\">",
                          x0 + bar * double(s), double(top + plotH) - h, bar * 0.92, h, COLOURS[s % 6]);
            svg += rect;
            svg += "<title>" + html(labels[i]) + " " + html(series[s].name) + ": " + n(v) + "</title></rect>";
        }
        if (i % labelEvery == 0) {
            char text[64];
            std::snprintf(text, sizeof text,
                          "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\" class=\"axis\">",
                          x0 + bar * double(series.size()) / 2, top + plotH + 16);
            svg += text + html(labels[i]) + "</text>";
        }
    }
    // The legend.
    for (std::size_t s = 0; s < series.size() && series.size() > 1; ++s) {
        const int x = left + int(s) * 150;
        svg += "<rect x=\"" + n(x) + "\" y=\"" + n(height - 14) + "\" width=\"10\" height=\"10\" fill=\"" +
               COLOURS[s % 6] + "\"/><text x=\"" + n(x + 14) + "\" y=\"" + n(height - 5) +
               "\" class=\"axis\">" + html(series[s].name) + "</text>";
    }
    return svg + "</svg>";
}

std::string shortDay(std::int64_t day) {
    return dayText(day).substr(5);
}

std::string section(const std::string& title, const std::string& chart, const std::string& table) {
    return "<section><h2>" + html(title) + "</h2>" + chart + table + "</section>";
}

} // namespace

std::string dashboardJson(const Dashboard& d, std::string_view name) {
    if (name == "devices") return jsonDevices(d);
    if (name == "launches") return jsonLaunches(d);
    if (name == "sessions") return jsonSessions(d);
    if (name == "ads") return jsonAds(d);
    if (name == "levels") return jsonLevels(d);
    if (name == "events") return jsonEvents(d);
    if (name == "summary")
        return "{\"devices\":" + jsonDevices(d) + ",\"launches\":" + jsonLaunches(d) +
               ",\"sessions\":" + jsonSessions(d) + ",\"ads\":" + jsonAds(d) +
               ",\"levels\":" + jsonLevels(d) + ",\"events\":" + jsonEvents(d) + "}";
    return "";
}

std::string dashboardHtml(const Dashboard& d, const Filter& filter, const Counters& counters) {
    std::int64_t launches = 0, fresh = 0, shown = 0, clicked = 0;
    for (const auto& r : d.launches)
        launches += r.count;
    for (const auto& r : d.devices)
        fresh += r.fresh;
    for (const auto& r : d.ads) {
        shown += r.shown;
        clicked += r.clicked;
    }
    std::string page =
        "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Telemetry dashboard</title>"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\"><style>"
        "body{font-family:sans-serif;margin:0;background:#f4f6f9;color:#1d2430}"
        "header{background:#1d2430;color:#fff;padding:14px 24px}header h1{margin:0;font-size:20px}"
        "form{padding:12px 24px;background:#fff;border-bottom:1px solid #dde}"
        "form "
        "label{margin-right:14px}main{display:grid;grid-template-columns:repeat(auto-fill,minmax(560px,1fr));"
        "gap:16px;padding:16px 24px}section{background:#fff;border-radius:8px;padding:12px 16px;"
        "box-shadow:0 1px 3px #0002}h2{font-size:16px;margin:4px 0 8px}.chart{width:100%;height:auto}"
        ".axis{font-size:11px;fill:#556}.empty{font-size:14px;fill:#889}table{border-collapse:collapse;"
        "font-size:13px;margin-top:6px}td,th{padding:2px 10px;text-align:right;border-bottom:1px solid #eef}"
        "th:first-child,td:first-child{text-align:left}.totals{display:flex;gap:24px;padding:12px 24px}"
        ".totals div{background:#fff;border-radius:8px;padding:8px 14px;box-shadow:0 1px 3px #0002}"
        ".totals b{display:block;font-size:22px}</style></head><body><header><h1>Telemetry "
        "dashboard</h1></header>";
    page +=
        "<form method=\"get\" action=\"/dashboard\"><label>From <input type=\"date\" name=\"from\" value=\"" +
        (filter.fromDay ? dayText(*filter.fromDay) : "") +
        "\"></label><label>To <input type=\"date\" name=\"to\" value=\"" +
        (filter.toDay ? dayText(*filter.toDay) : "") +
        "\"></label><label>Version <select name=\"version\">"
        "<option value=\"\">all</option>";
    for (const auto& v : d.versions)
        page += "<option" + std::string(filter.version && *filter.version == v ? " selected" : "") +
                " value=\"" + html(v) + "\">" + html(v) + "</option>";
    page += "</select></label><button type=\"submit\">Show</button></form>";
    page += "<div class=\"totals\"><div>Launches<b id=\"total-launches\">" + n(launches) +
            "</b></div><div>New devices<b id=\"total-new-devices\">" + n(fresh) +
            "</b></div><div>Ads shown<b id=\"total-ads-shown\">" + n(shown) +
            "</b></div><div>Ads clicked<b id=\"total-ads-clicked\">" + n(clicked) +
            "</b></div><div>Reports refused<b id=\"total-refused\">" + n(std::int64_t(counters.rejected)) +
            "</b></div></div><main>";

    {
        std::vector<std::string> labels;
        Series fresh_{"new", {}}, back{"returning", {}};
        std::string table = "<table id=\"devices\"><tr><th>Day</th><th>New</th><th>Returning</th></tr>";
        for (const auto& r : d.devices) {
            labels.push_back(shortDay(r.day));
            fresh_.values.push_back(r.fresh);
            back.values.push_back(r.returning);
            table += "<tr data-day=\"" + dayText(r.day) + "\"><td>" + dayText(r.day) +
                     "</td><td class=\"new\">" + n(r.fresh) + "</td><td class=\"returning\">" +
                     n(r.returning) + "</td></tr>";
        }
        page += section("New and returning devices per day",
                        barChart("chart-devices", labels, {fresh_, back}), table + "</table>");
    }
    {
        std::vector<std::string> labels;
        Series s{"launches", {}};
        std::string table = "<table id=\"launches\"><tr><th>Day</th><th>Launches</th></tr>";
        for (const auto& r : d.launches) {
            labels.push_back(shortDay(r.day));
            s.values.push_back(r.count);
            table += "<tr data-day=\"" + dayText(r.day) + "\"><td>" + dayText(r.day) +
                     "</td><td class=\"count\">" + n(r.count) + "</td></tr>";
        }
        page += section("Launches per day", barChart("chart-launches", labels, {s}), table + "</table>");
    }
    {
        std::vector<std::string> labels;
        Series s{"sessions", {}};
        std::string table = "<table id=\"sessions\"><tr><th>Session length</th><th>Sessions</th></tr>";
        for (const auto& b : d.sessions) {
            labels.push_back(b.label);
            s.values.push_back(b.count);
            table += "<tr data-bucket=\"" + html(b.label) + "\"><td>" + html(b.label) +
                     "</td><td class=\"count\">" + n(b.count) + "</td></tr>";
        }
        page += section("Session length", barChart("chart-sessions", labels, {s}), table + "</table>");
    }
    {
        std::vector<std::string> labels;
        Series s{"shown", {}}, c{"clicked", {}};
        std::string table =
            "<table id=\"ads\"><tr><th>Ad</th><th>Shown</th><th>Clicked</th><th>Click-through</th></tr>";
        for (const auto& r : d.ads) {
            labels.push_back(adTypeName(r.adType));
            s.values.push_back(r.shown);
            c.values.push_back(r.clicked);
            table += "<tr data-ad-type=\"" + n(r.adType) + "\"><td>" + adTypeName(r.adType) +
                     "</td><td class=\"shown\">" + n(r.shown) + "</td><td class=\"clicked\">" + n(r.clicked) +
                     "</td><td class=\"ctr\">" + percent(r.clicked, r.shown) + "</td></tr>";
        }
        page += section("Ads shown and clicked", barChart("chart-ads", labels, {s, c}), table + "</table>");
    }
    {
        std::vector<std::string> labels;
        Series s{"devices", {}};
        const std::int64_t first = d.levels.empty() ? 0 : d.levels.front().devices;
        std::string table =
            "<table id=\"levels\"><tr><th>Level</th><th>Devices</th><th>Of the first</th></tr>";
        for (const auto& r : d.levels) {
            labels.push_back(n(r.level));
            s.values.push_back(r.devices);
            table += "<tr data-level=\"" + n(r.level) + "\"><td>" + n(r.level) +
                     "</td><td class=\"devices\">" + n(r.devices) + "</td><td>" + percent(r.devices, first) +
                     "</td></tr>";
        }
        page += section("Level retention (devices reaching each level)",
                        barChart("chart-levels", labels, {s}), table + "</table>");
    }
    {
        std::set<std::int64_t> days;
        std::set<std::string> ids;
        std::map<std::pair<std::int64_t, std::string>, std::int64_t> counts;
        for (const auto& r : d.events) {
            days.insert(r.day);
            ids.insert(r.eventId);
            counts[{r.day, r.eventId}] = r.count;
        }
        std::vector<std::string> labels;
        std::vector<Series> series;
        series.reserve(ids.size());
        for (const auto& id : ids)
            series.push_back({id, {}});
        std::string table = "<table id=\"events\"><tr><th>Day</th>";
        for (const auto& id : ids)
            table += "<th>" + html(id) + "</th>";
        table += "</tr>";
        for (auto day : days) {
            labels.push_back(shortDay(day));
            table += "<tr data-day=\"" + dayText(day) + "\"><td>" + dayText(day) + "</td>";
            std::size_t i = 0;
            for (const auto& id : ids) {
                const auto it = counts.find({day, id});
                const std::int64_t v = it == counts.end() ? 0 : it->second;
                series[i++].values.push_back(v);
                table += "<td data-event=\"" + html(id) + "\">" + n(v) + "</td>";
            }
            table += "</tr>";
        }
        page += section("Ad events per day", barChart("chart-events", labels, series), table + "</table>");
    }
    return page + "</main></body></html>";
}

Page renderPage(const std::string& path, const std::string& query, Store* store, const Counters& counters) {
    Page page;
    if (path == "/api/stats") {
        page.body = jsonStats(counters);
        page.contentType = "application/json";
        return page;
    }
    const bool api = path.rfind("/api/", 0) == 0;
    const std::string name = api ? path.substr(5) : "";
    static const std::set<std::string> SECTIONS{"summary", "devices", "launches", "sessions",
                                                "ads",     "levels",  "events"};
    if (api && !SECTIONS.count(name)) {
        page.status = 404;
        page.body = "no such view\n";
        return page;
    }
    Filter filter;
    std::string reason;
    if (!parseFilter(query, filter, reason)) {
        page.status = 400;
        page.body = reason + "\n";
        return page;
    }
    Dashboard d;
    if (!store) {
        page.status = 503;
        page.body = "storage is off\n";
        return page;
    }
    if (!store->dashboard(filter, d, reason)) {
        page.status = 503;
        page.body = "the store cannot answer now: " + reason + "\n";
        return page;
    }
    if (api) {
        page.body = dashboardJson(d, name);
        page.contentType = "application/json";
    } else {
        page.body = dashboardHtml(d, filter, counters);
        page.contentType = "text/html; charset=utf-8";
    }
    return page;
}

} // namespace ts
