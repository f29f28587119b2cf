#pragma once
// The studio's view: /dashboard as one server-rendered page (inline SVG charts, no scripts or
// outside fonts) and the same numbers as JSON under /api/.

#include "store.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ts {

struct Counters;

struct Page {
    int status = 200;
    std::string body;
    const char* contentType = "text/plain; charset=utf-8";
};

// `path` is "/dashboard" or "/api/NAME"; `query` the filter (from=YYYY-MM-DD&to=...&version=...).
Page renderPage(const std::string& path, const std::string& query, Store* store, const Counters& counters);

std::string dashboardJson(const Dashboard& d, std::string_view section); // "" when no such section
std::string dashboardHtml(const Dashboard& d, const Filter& filter, const Counters& counters);

} // namespace ts
