#pragma once
// The command line of telemetry-server: every setting with its default, and --help's text.

#include "batcher.hpp"
#include "http_server.hpp"

#include <optional>
#include <string>
#include <vector>

namespace ts {

struct Settings {
    HttpSettings http;
    Limits limits;
    BatchSettings batch;
    std::string db = "telemetry.db";
    std::string store = "sqlite"; // "sqlite", "none" or "clickhouse://HOST:PORT/DB"
    std::string spool;            // the ClickHouse store's local spool; "" = DB with ".spool"
    int threads = 2;
    std::optional<std::string> idfaKey;
    bool keepIdfa = false;
    int busyTimeoutMs = 2000;
    bool help = false;
};

// Parses argv[1..]; nullopt with `error` naming the bad argument.
std::optional<Settings> parseSettings(const std::vector<std::string>& args, std::string& error);
std::string helpText();

} // namespace ts
