#include "settings.hpp"

#include "report.hpp"

#include <thread>

namespace ts {
namespace {

bool integerIn(const std::string& text, std::int64_t lo, std::int64_t hi, std::int64_t& out) {
    const auto v = parseInteger(text);
    if (!v || *v < lo || *v > hi) return false;
    out = *v;
    return true;
}

bool parseListen(const std::string& text, HttpSettings& http) {
    const std::size_t colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0) return false;
    std::string host = text.substr(0, colon);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    std::int64_t port;
    if (!integerIn(text.substr(colon + 1), 0, 65535, port)) return false;
    http.address = host;
    http.port = static_cast<unsigned short>(port);
    return true;
}

} // namespace

std::string helpText() {
    return "telemetry-server: receives the game's telemetry reports, keeps them and shows a dashboard.\n"
           "\n"
           "Usage: telemetry-server [SETTING...]\n"
           "\n"
           "  --listen ADDRESS:PORT     where to listen (default 127.0.0.1:8080; port 0 picks a free one)\n"
           "  --db FILE                 the SQLite database (default telemetry.db; created when absent)\n"
           "  --store KIND              sqlite (default), none (answers without keeping: for measuring),\n"
           "                            or clickhouse://HOST:PORT/DB (its HTTP interface)\n"
           "  --spool FILE              ClickHouse's local spool while it is unreachable (default DB.spool)\n"
           "  --base-path PATH          the path the game's base address carries (default none: "
           "/Device.php)\n"
           "  --app-type N              the app_type every report must carry (default 43)\n"
           "  --threads N               network threads (default 2)\n"
           "  --batch-ms MS             how long a report waits for company before its batch is written\n"
           "                            (default 0: a batch is what came while the last was written)\n"
           "  --batch-rows N            the most reports in one batch (default 1000)\n"
           "  --max-pending N           reports waiting at most; past it 503 (default 100000)\n"
           "  --idle-timeout S          a kept-alive connection's wait for its next request (default 30)\n"
           "  --request-timeout S       the longest one request may take to arrive (default 10)\n"
           "  --max-url BYTES           the longest request target; past it 414 (default 4096)\n"
           "  --max-header BYTES        the most header bytes; past it 431 (default 8192)\n"
           "  --max-connections N       open connections at most (default 20000)\n"
           "  --idfa-key KEY            key of the advertising id's keyed hash (default: one made at the\n"
           "                            first start and kept in the database)\n"
           "  --keep-idfa               keep the advertising id as sent instead of its hash\n"
           "  --retention-days N        delete reports older than N days (default 0: keep them all)\n"
           "  --busy-timeout-ms MS      how long a write waits for a locked database before 503 (default "
           "2000)\n"
           "  --help                    this text\n"
           "\n"
           "Reports: GET BASE/Device.php, BASE/GameTimeLog.php, BASE/app/AdShow.php, BASE/app/AdClick.php,\n"
           "BASE/app/LevelRetention.php, BASE/app/EventCount.php; 200 once stored, 400 with a reason when\n"
           "malformed, 503 when the store cannot take it now. Dashboard: /dashboard; JSON: /api/summary,\n"
           "/api/devices, /api/launches, /api/sessions, /api/ads, /api/levels, /api/events, /api/stats\n"
           "(each takes from=YYYY-MM-DD, to=YYYY-MM-DD, version=V).\n";
}

std::optional<Settings> parseSettings(const std::vector<std::string>& args, std::string& error) {
    Settings s;
    s.threads = int(std::min(4u, std::max(2u, std::thread::hardware_concurrency() / 2)));
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        auto number = [&](std::int64_t lo, std::int64_t hi, std::int64_t& out) {
            const std::string* v = value();
            if (!v) return false;
            if (!integerIn(*v, lo, hi, out)) {
                error =
                    a + ": not a number from " + std::to_string(lo) + " to " + std::to_string(hi) + ": " + *v;
                return false;
            }
            return true;
        };
        std::int64_t v = 0;
        if (a == "--help" || a == "-h") {
            s.help = true;
        } else if (a == "--listen") {
            const std::string* t = value();
            if (!t) return std::nullopt;
            if (!parseListen(*t, s.http)) {
                error = "--listen: expected ADDRESS:PORT, got " + *t;
                return std::nullopt;
            }
        } else if (a == "--db") {
            const std::string* t = value();
            if (!t) return std::nullopt;
            s.db = *t;
        } else if (a == "--store") {
            const std::string* t = value();
            if (!t) return std::nullopt;
            if (*t != "sqlite" && *t != "none" && t->rfind("clickhouse://", 0) != 0) {
                error = "--store: expected sqlite, none or clickhouse://HOST:PORT/DB, got " + *t;
                return std::nullopt;
            }
            s.store = *t;
        } else if (a == "--spool") {
            const std::string* t = value();
            if (!t) return std::nullopt;
            s.spool = *t;
        } else if (a == "--base-path") {
            const std::string* t = value();
            if (!t) return std::nullopt;
            std::string base = *t;
            while (!base.empty() && base.back() == '/')
                base.pop_back();
            if (!base.empty() && base.front() != '/') base.insert(base.begin(), '/');
            if (base.find('?') != std::string::npos || base.size() > 256) {
                error = "--base-path: not a path: " + *t;
                return std::nullopt;
            }
            s.http.basePath = base;
        } else if (a == "--app-type") {
            if (!number(-2147483648LL, 2147483647LL, s.limits.appType)) return std::nullopt;
        } else if (a == "--threads") {
            if (!number(1, 256, v)) return std::nullopt;
            s.threads = int(v);
        } else if (a == "--batch-ms") {
            if (!number(0, 10000, v)) return std::nullopt;
            s.batch.window = std::chrono::milliseconds(v);
        } else if (a == "--batch-rows") {
            if (!number(1, 1000000, v)) return std::nullopt;
            s.batch.maxRows = std::size_t(v);
        } else if (a == "--max-pending") {
            if (!number(1, 100000000, v)) return std::nullopt;
            s.batch.maxPending = std::size_t(v);
        } else if (a == "--idle-timeout") {
            if (!number(1, 86400, v)) return std::nullopt;
            s.http.idleTimeout = std::chrono::seconds(v);
        } else if (a == "--request-timeout") {
            if (!number(1, 86400, v)) return std::nullopt;
            s.http.requestTimeout = std::chrono::seconds(v);
        } else if (a == "--max-url") {
            if (!number(64, 1 << 20, v)) return std::nullopt;
            s.http.maxUrlBytes = std::size_t(v);
        } else if (a == "--max-header") {
            if (!number(256, 1 << 20, v)) return std::nullopt;
            s.http.maxHeaderBytes = std::size_t(v);
        } else if (a == "--max-connections") {
            if (!number(1, 10000000, v)) return std::nullopt;
            s.http.maxConnections = std::size_t(v);
        } else if (a == "--idfa-key") {
            const std::string* t = value();
            if (!t) return std::nullopt;
            if (t->empty()) {
                error = "--idfa-key: empty";
                return std::nullopt;
            }
            s.idfaKey = *t;
        } else if (a == "--keep-idfa") {
            s.keepIdfa = true;
        } else if (a == "--retention-days") {
            if (!number(0, 100000, s.batch.retentionDays)) return std::nullopt;
        } else if (a == "--busy-timeout-ms") {
            if (!number(0, 600000, v)) return std::nullopt;
            s.busyTimeoutMs = int(v);
        } else {
            error = "unknown setting: " + a + " (--help lists them)";
            return std::nullopt;
        }
    }
    return s;
}

} // namespace ts
