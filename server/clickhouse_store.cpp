#include "clickhouse_store.hpp"

#include "sqlite_util.hpp"

#include <curl/curl.h>
#include <limits>
#include <sstream>

namespace ts {
namespace {

// Column lists per kind, in the order the rows are written.
const char* const COLUMNS[KIND_COUNT] = {
    "report_id UInt64, received_ms Int64, virtual_device_id String, app_type Int64, system_type Int64,"
    " frame_width Float64, frame_height Float64, idfa Nullable(String)",
    "report_id UInt64, received_ms Int64, virtual_device_id String, app_type Int64, version String,"
    " open_time Int64, update_time Int64",
    "report_id UInt64, received_ms Int64, virtual_device_id String, app_type Int64, version String, ad_type "
    "Int64",
    "report_id UInt64, received_ms Int64, virtual_device_id String, app_type Int64, version String, ad_type "
    "Int64",
    "report_id UInt64, received_ms Int64, virtual_device_id String, app_type Int64, version String, level "
    "Int64",
    "report_id UInt64, received_ms Int64, virtual_device_id String, app_type Int64, version String,"
    " event_id String",
};

// TabSeparated escaping: the values travel as data in the request body, never in the query text.
void tsv(std::string& out, std::string_view text) {
    for (char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\0':
            out += "\\0";
            break;
        default:
            out += c;
        }
    }
}

// Appends "\t" and a number (appends one by one: GCC 12 misreads "\t" + std::string at -O3).
void number(std::string& row, std::int64_t value) {
    row += '\t';
    row += std::to_string(value);
}

std::string rowOf(const Report& r) {
    std::string row = std::to_string(r.id);
    number(row, r.receivedMs);
    row += '\t';
    tsv(row, r.deviceId);
    number(row, r.appType);
    row += '\t';
    switch (r.kind) {
    case Kind::Device: {
        std::ostringstream sizes;
        sizes.imbue(std::locale::classic());
        sizes.precision(17);
        sizes << r.systemType << '\t' << r.frameWidth << '\t' << r.frameHeight << '\t';
        row += sizes.str();
        if (r.idfa)
            tsv(row, *r.idfa);
        else
            row += "\\N";
        break;
    }
    case Kind::GameTime:
        tsv(row, r.version);
        number(row, r.openTime);
        number(row, r.updateTime);
        break;
    case Kind::AdShow:
    case Kind::AdClick:
        tsv(row, r.version);
        number(row, r.adType);
        break;
    case Kind::LevelRetention:
        tsv(row, r.version);
        number(row, r.level);
        break;
    case Kind::EventCount:
        tsv(row, r.version);
        row += '\t';
        tsv(row, r.eventId);
        break;
    }
    row += '\n';
    return row;
}

std::size_t collect(char* data, std::size_t size, std::size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

std::string escapeUrl(CURL* curl, const std::string& text) {
    char* e = curl_easy_escape(curl, text.data(), int(text.size()));
    std::string out = e ? e : "";
    curl_free(e);
    return out;
}

// One POST to ClickHouse; `body` the data, or the external table "filter" as a form when given.
bool post(const std::string& url, const std::string& query, const std::string& body,
          const std::string* filterRows, std::string& out, std::string& error) {
    CURL* curl = curl_easy_init();
    if (!curl) {
        error = "curl_easy_init failed";
        return false;
    }
    std::string address = url + "/?query=" + escapeUrl(curl, query);
    curl_mime* form = nullptr;
    if (filterRows) {
        address +=
            "&filter_structure=" +
            escapeUrl(curl, "from_ms Int64, to_ms Int64, from_day Int64, to_day Int64, has_version UInt8, "
                            "version String");
        form = curl_mime_init(curl);
        curl_mimepart* part = curl_mime_addpart(form);
        curl_mime_name(part, "filter");
        curl_mime_filename(part, "filter.tsv");
        curl_mime_data(part, filterRows->data(), filterRows->size());
        curl_easy_setopt(curl, CURLOPT_MIMEPOST, form);
    } else {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    }
    curl_easy_setopt(curl, CURLOPT_URL, address.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, 1000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 30000L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &out);
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_mime_free(form);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK) {
        error = std::string("ClickHouse unreachable: ") + curl_easy_strerror(rc);
        return false;
    }
    if (status != 200) {
        error = "ClickHouse answered " + std::to_string(status) + ": " + out.substr(0, 300);
        return false;
    }
    return true;
}

std::vector<std::vector<std::string>> lines(const std::string& text) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            cells.push_back(line.substr(start, tab - start));
        cells.push_back(line.substr(start));
        rows.push_back(std::move(cells));
    }
    return rows;
}

std::string unescapeTsv(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char c = text[++i];
            out += c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c == '0' ? '\0' : c;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::int64_t num(const std::string& text) {
    return parseInteger(text).value_or(0);
}

} // namespace

bool parseClickHouseUrl(const std::string& url, std::string& base, std::string& database) {
    const std::string scheme = "clickhouse://";
    if (url.rfind(scheme, 0) != 0) return false;
    const std::string rest = url.substr(scheme.size());
    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash == 0) return false;
    database = rest.substr(slash + 1);
    if (database.empty() || database.size() > 64) return false;
    for (char c : database)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    const std::string hostPort = rest.substr(0, slash);
    const std::size_t colon = hostPort.rfind(':');
    if (colon == std::string::npos || !parseInteger(hostPort.substr(colon + 1))) return false;
    base = "http://" + hostPort;
    return true;
}

std::unique_ptr<ClickHouseStore> ClickHouseStore::open(const std::string& url, const std::string& spoolPath,
                                                       std::string& error) {
    std::string base, database;
    if (!parseClickHouseUrl(url, base, database)) {
        error = "not a ClickHouse address (clickhouse://HOST:PORT/DB): " + url;
        return nullptr;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    sqlite3* spool = nullptr;
    if (sqlite3_open_v2(spoolPath.c_str(), &spool,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK ||
        sql::exec(spool, "PRAGMA journal_mode = WAL") != SQLITE_OK ||
        sql::exec(spool, "PRAGMA synchronous = FULL") != SQLITE_OK ||
        sql::exec(spool, "CREATE TABLE IF NOT EXISTS spool (seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " kind INTEGER NOT NULL, rows TEXT NOT NULL)") != SQLITE_OK ||
        sql::exec(spool, "CREATE TABLE IF NOT EXISTS meta (key TEXT PRIMARY KEY, value TEXT NOT NULL)") !=
            SQLITE_OK) {
        error =
            "cannot use the spool " + spoolPath + ": " + (spool ? sqlite3_errmsg(spool) : "out of memory");
        sqlite3_close(spool);
        return nullptr;
    }
    sqlite3_busy_timeout(spool, 2000);
    std::unique_ptr<ClickHouseStore> store(new ClickHouseStore(base, database, spool));
    std::string unreachable;
    store->ensureTables(unreachable); // tried again before each write while it fails
    return store;
}

ClickHouseStore::ClickHouseStore(std::string base, std::string database, sqlite3* spool)
    : base_(std::move(base)), database_(std::move(database)), spool_(spool) {}

ClickHouseStore::~ClickHouseStore() {
    sqlite3_close(spool_);
}

bool ClickHouseStore::ensureTables(std::string& error) {
    if (tablesMade_) return true;
    std::string out;
    if (!post(base_, "CREATE DATABASE IF NOT EXISTS " + database_, "", nullptr, out, error)) return false;
    for (int k = 0; k < KIND_COUNT; ++k) {
        const std::string create =
            "CREATE TABLE IF NOT EXISTS " + database_ + "." + kindName(Kind(k)) + " (" + COLUMNS[k] +
            ") ENGINE = MergeTree() PARTITION BY toYYYYMM(toDateTime(intDiv(received_ms, "
            "1000))) ORDER BY (received_ms, report_id)";
        if (!post(base_, create, "", nullptr, out, error)) return false;
    }
    tablesMade_ = true;
    return true;
}

bool ClickHouseStore::insert(int kind, const std::string& rows, std::string& error) {
    std::string out;
    return ensureTables(error) &&
           post(base_, "INSERT INTO " + database_ + "." + kindName(Kind(kind)) + " FORMAT TabSeparated", rows,
                nullptr, out, error);
}

bool ClickHouseStore::forwardSpool(std::string& error) {
    for (;;) {
        sql::Statement next(spool_, "SELECT seq, kind, rows FROM spool ORDER BY seq LIMIT 1");
        if (!next) {
            error = sqlite3_errmsg(spool_);
            return false;
        }
        const int rc = next.step();
        if (rc == SQLITE_DONE) return true;
        if (rc != SQLITE_ROW) {
            error = sqlite3_errmsg(spool_);
            return false;
        }
        const std::int64_t seq = next.integer(0);
        const int kind = int(next.integer(1));
        const std::string rows = next.text(2);
        next = {};
        if (kind < 0 || kind >= KIND_COUNT || !insert(kind, rows, error)) return false;
        sql::Statement done(spool_, "DELETE FROM spool WHERE seq = ?1");
        done.bind(1, seq);
        if (done.step() != SQLITE_DONE) {
            error = sqlite3_errmsg(spool_);
            return false;
        }
    }
}

std::int64_t ClickHouseStore::spooled() {
    sql::Statement s(spool_, "SELECT COUNT(*) FROM spool");
    return s && s.step() == SQLITE_ROW ? s.integer(0) : -1;
}

WriteOutcome ClickHouseStore::write(const std::vector<Report>& batch, std::string& error) {
    std::string perKind[KIND_COUNT];
    for (const Report& r : batch)
        perKind[int(r.kind)] += rowOf(r);
    // In order: what waits in the spool goes first; while it cannot, this batch joins it.
    std::string why;
    bool direct = forwardSpool(why);
    int sent = 0;
    for (int k = 0; direct && k < KIND_COUNT; ++k) {
        if (perKind[k].empty()) continue;
        if (!insert(k, perKind[k], why))
            direct = false;
        else
            ++sent, perKind[k].clear();
    }
    if (direct) return WriteOutcome::Stored;
    // Kept locally, in one transaction: durable, so the reports may be answered 200.
    if (sql::exec(spool_, "BEGIN IMMEDIATE") != SQLITE_OK) {
        error = "spool: " + std::string(sqlite3_errmsg(spool_)) + " (" + why + ")";
        return WriteOutcome::Unavailable;
    }
    for (int k = 0; k < KIND_COUNT; ++k) {
        if (perKind[k].empty()) continue;
        sql::Statement add(spool_, "INSERT INTO spool (kind, rows) VALUES (?1, ?2)");
        add.bind(1, std::int64_t(k));
        add.bind(2, std::string_view(perKind[k]));
        if (!add || add.step() != SQLITE_DONE) {
            error = "spool: " + std::string(sqlite3_errmsg(spool_));
            sql::exec(spool_, "ROLLBACK");
            return WriteOutcome::Unavailable;
        }
    }
    if (sql::exec(spool_, "COMMIT") != SQLITE_OK) {
        error = "spool: " + std::string(sqlite3_errmsg(spool_));
        sql::exec(spool_, "ROLLBACK");
        return WriteOutcome::Unavailable;
    }
    (void)sent;
    return WriteOutcome::Stored;
}

void ClickHouseStore::tick() {
    std::string ignored;
    forwardSpool(ignored);
}

void ClickHouseStore::deleteBefore(std::int64_t cutoffMs) {
    // A mutation in the background: ClickHouse drops the rows when it rewrites the parts.
    std::string out, error;
    for (int k = 0; k < KIND_COUNT; ++k)
        post(base_,
             "ALTER TABLE " + database_ + "." + kindName(Kind(k)) + " DELETE WHERE received_ms < " +
                 std::to_string(cutoffMs),
             "", nullptr, out, error);
}

bool ClickHouseStore::run(const std::string& query, const Filter* filter, std::string& out,
                          std::string& error) {
    std::string rows;
    if (filter) {
        const auto lo = std::numeric_limits<std::int64_t>::min() / 2,
                   hi = std::numeric_limits<std::int64_t>::max() / 2;
        rows = std::to_string(filter->fromDay ? *filter->fromDay * 86400000 : lo) + "\t" +
               std::to_string(filter->toDay ? (*filter->toDay + 1) * 86400000 : hi) + "\t" +
               std::to_string(filter->fromDay ? *filter->fromDay : lo) + "\t" +
               std::to_string(filter->toDay ? *filter->toDay : hi) + "\t" + (filter->version ? "1" : "0") +
               "\t";
        if (filter->version) tsv(rows, *filter->version);
        rows += "\n";
    }
    return ensureTables(error) && post(base_, query, "", filter ? &rows : nullptr, out, error);
}

bool ClickHouseStore::dashboard(const Filter& filter, Dashboard& out, std::string& error) {
    out = {};
    const std::string db = database_ + ".";
    const std::string version =
        " ((SELECT has_version FROM filter) = 0 OR version = (SELECT version FROM filter)) ";
    const std::string range =
        " received_ms >= (SELECT from_ms FROM filter) AND received_ms < (SELECT to_ms FROM "
        "filter) AND" +
        version;
    std::string text;
    auto query = [&](const std::string& q) {
        text.clear();
        return run(q + " FORMAT TabSeparated", &filter, text, error);
    };
    if (!query("SELECT day, countIf(day = f), countIf(day > f) FROM (SELECT virtual_device_id AS d,"
               " intDiv(received_ms, 86400000) AS day FROM " +
               db + "game_time WHERE" + version +
               "GROUP BY d, day) ANY INNER JOIN (SELECT virtual_device_id AS d, min(intDiv(received_ms, "
               "86400000))"
               " AS f FROM " +
               db + "game_time WHERE" + version +
               "GROUP BY d) USING d WHERE day >= (SELECT from_day"
               " FROM filter) AND day <= (SELECT to_day FROM filter) GROUP BY day ORDER BY day"))
        return false;
    for (const auto& r : lines(text))
        if (r.size() == 3) out.devices.push_back({num(r[0]), num(r[1]), num(r[2])});
    if (!query("SELECT intDiv(received_ms, 86400000) AS day, uniqExact(report_id) FROM " + db +
               "game_time WHERE" + range + "AND open_time = update_time GROUP BY day ORDER BY day"))
        return false;
    for (const auto& r : lines(text))
        if (r.size() == 2) out.launches.push_back({num(r[0]), num(r[1])});
    for (const auto& b : sessionBuckets())
        out.sessions.push_back({b.label, 0});
    std::string cases = "multiIf(";
    const auto& buckets = sessionBuckets();
    for (std::size_t i = buckets.size(); i-- > 1;)
        cases += "len >= " + std::to_string(buckets[i].fromSeconds) + ", " + std::to_string(i) + ", ";
    cases += "0)";
    // A session counts on the day of its first report, with its length over all its reports.
    if (!query("SELECT " + cases +
               " AS b, count() FROM (SELECT min(intDiv(received_ms, 86400000)) AS day,"
               " max(update_time) - open_time AS len FROM " +
               db + "game_time WHERE" + version +
               "GROUP BY virtual_device_id, open_time HAVING day >= (SELECT from_day FROM filter) AND day <= "
               "(SELECT to_day FROM filter)) GROUP BY b"))
        return false;
    for (const auto& r : lines(text))
        if (r.size() == 2 && std::size_t(num(r[0])) < out.sessions.size())
            out.sessions[std::size_t(num(r[0]))].count = num(r[1]);
    if (!query("SELECT ad_type, sum(shown), sum(clicked) FROM (SELECT ad_type, uniqExact(report_id) AS shown,"
               " toUInt64(0) AS clicked FROM " +
               db + "ad_show WHERE" + range +
               "GROUP BY ad_type UNION ALL"
               " SELECT ad_type, toUInt64(0), uniqExact(report_id) FROM " +
               db + "ad_click WHERE" + range + "GROUP BY ad_type) GROUP BY ad_type ORDER BY ad_type"))
        return false;
    for (const auto& r : lines(text))
        if (r.size() == 3) out.ads.push_back({num(r[0]), num(r[1]), num(r[2])});
    // Each device's highest level before the range and by its end: the step it took in it.
    if (!query("SELECT below, up_to, count() FROM (SELECT if(countIf(received_ms < (SELECT from_ms FROM "
               "filter)) = 0,"
               " toInt64(-9223372036854775807) - 1, maxIf(level, received_ms < (SELECT from_ms FROM "
               "filter))) AS below,"
               " maxIf(level, received_ms < (SELECT to_ms FROM filter)) AS up_to FROM " +
               db + "level_retention WHERE" + version +
               "GROUP BY virtual_device_id HAVING countIf(received_ms < (SELECT to_ms FROM filter)) > 0 AND "
               "up_to > "
               "below) GROUP BY below, up_to"))
        return false;
    std::vector<LevelStep> steps;
    for (const auto& r : lines(text))
        if (r.size() == 3) steps.push_back({num(r[0]), num(r[1]), num(r[2])});
    if (!query("SELECT DISTINCT level FROM " + db + "level_retention WHERE" + range +
               "ORDER BY level LIMIT 10000"))
        return false;
    std::vector<std::int64_t> levels;
    for (const auto& r : lines(text))
        if (r.size() == 1) levels.push_back(num(r[0]));
    out.levels = funnelFromSteps(steps, levels);
    if (!query("SELECT intDiv(received_ms, 86400000) AS day, event_id, uniqExact(report_id) FROM " + db +
               "event_count WHERE" + range + "GROUP BY day, event_id ORDER BY day, event_id"))
        return false;
    for (const auto& r : lines(text))
        if (r.size() == 3) out.events.push_back({num(r[0]), unescapeTsv(r[1]), num(r[2])});
    if (!query("SELECT DISTINCT version FROM " + db + "game_time ORDER BY version LIMIT 200")) return false;
    for (const auto& r : lines(text))
        if (r.size() == 1) out.versions.push_back(unescapeTsv(r[0]));
    return true;
}

bool ClickHouseStore::counts(std::int64_t (&perKind)[KIND_COUNT], std::string& error) {
    for (int k = 0; k < KIND_COUNT; ++k) {
        std::string text;
        if (!run("SELECT uniqExact(report_id) FROM " + database_ + "." + kindName(Kind(k)) +
                     " FORMAT TabSeparated",
                 nullptr, text, error))
            return false;
        perKind[k] = num(text.substr(0, text.find('\n')));
    }
    return true;
}

} // namespace ts
