#include "aggregates.hpp"

#include <limits>

namespace ts {

const char* const AGGREGATE_TABLES =
    "CREATE TABLE agg_version (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE,"
    " from_game_time INTEGER NOT NULL);"
    "CREATE TABLE agg_launches (version_id INTEGER NOT NULL, day INTEGER NOT NULL, launches INTEGER NOT NULL,"
    " PRIMARY KEY (version_id, day)) WITHOUT ROWID;"
    "CREATE TABLE agg_device_day (version_id INTEGER NOT NULL, device TEXT NOT NULL, day INTEGER NOT NULL,"
    " PRIMARY KEY (version_id, device, day)) WITHOUT ROWID;"
    "CREATE TABLE agg_device_first (version_id INTEGER NOT NULL, device TEXT NOT NULL,"
    " first_day INTEGER NOT NULL, PRIMARY KEY (version_id, device)) WITHOUT ROWID;"
    "CREATE TABLE agg_devices (version_id INTEGER NOT NULL, day INTEGER NOT NULL, fresh INTEGER NOT NULL,"
    " back INTEGER NOT NULL, PRIMARY KEY (version_id, day)) WITHOUT ROWID;"
    "CREATE TABLE agg_session (version_id INTEGER NOT NULL, device TEXT NOT NULL, open_time INTEGER NOT NULL,"
    " day INTEGER NOT NULL, length INTEGER NOT NULL, PRIMARY KEY (version_id, device, open_time)) WITHOUT "
    "ROWID;"
    "CREATE TABLE agg_sessions (version_id INTEGER NOT NULL, day INTEGER NOT NULL, bucket INTEGER NOT NULL,"
    " sessions INTEGER NOT NULL, PRIMARY KEY (version_id, day, bucket)) WITHOUT ROWID;"
    "CREATE TABLE agg_ads (version_id INTEGER NOT NULL, day INTEGER NOT NULL, ad_type INTEGER NOT NULL,"
    " shown INTEGER NOT NULL, clicked INTEGER NOT NULL, PRIMARY KEY (version_id, day, ad_type)) WITHOUT "
    "ROWID;"
    "CREATE TABLE agg_level_max (version_id INTEGER NOT NULL, device TEXT NOT NULL, level INTEGER NOT NULL,"
    " day INTEGER NOT NULL, PRIMARY KEY (version_id, device)) WITHOUT ROWID;"
    // A device whose highest level went from from_level to to_level that day (from the lowest
    // integer for its first): it reached every level above the one and up to the other then.
    "CREATE TABLE agg_level_steps (version_id INTEGER NOT NULL, day INTEGER NOT NULL,"
    " from_level INTEGER NOT NULL, to_level INTEGER NOT NULL, devices INTEGER NOT NULL,"
    " PRIMARY KEY (version_id, day, from_level, to_level)) WITHOUT ROWID;"
    "CREATE TABLE agg_level_seen (version_id INTEGER NOT NULL, day INTEGER NOT NULL, level INTEGER NOT NULL,"
    " PRIMARY KEY (version_id, day, level)) WITHOUT ROWID;"
    "CREATE TABLE agg_events (version_id INTEGER NOT NULL, day INTEGER NOT NULL, event_id TEXT NOT NULL,"
    " count INTEGER NOT NULL, PRIMARY KEY (version_id, day, event_id)) WITHOUT ROWID;";

namespace {

constexpr std::int64_t DAY_MS = 86400000;
constexpr std::int64_t NO_LEVEL = std::numeric_limits<std::int64_t>::min();

// Runs a lookup by its keys (?1, ?2, ...); true with the row's columns readable until `get.reset()`.
template <typename... Keys> bool found(sql::Statement& get, const Keys&... keys) {
    get.reset();
    int i = 0;
    (get.bind(++i, keys), ...);
    return get.step() == SQLITE_ROW;
}

std::int64_t dayOf(std::int64_t ms) {
    return ms >= 0 ? ms / DAY_MS : -((-ms + DAY_MS - 1) / DAY_MS);
}

} // namespace

std::size_t sessionBucket(std::int64_t seconds) {
    const auto& buckets = sessionBuckets();
    for (std::size_t i = buckets.size(); i-- > 1;)
        if (seconds >= buckets[i].fromSeconds) return i;
    return 0;
}

struct Aggregates::Statements {
    sql::Statement versionGet, versionAdd, versionMark, dayGet, dayInsert, firstGet, firstPut, sessionGet,
        sessionPut, highestGet, highestPut, launches, devices, sessions, ads, steps, seen, events;
};

Aggregates::Aggregates(sqlite3* db) : db_(db), s_(std::make_shared<Statements>()) {
    Statements& s = *s_;
    auto prepare = [&](sql::Statement& st, const char* text) {
        st = sql::Statement(db, text);
        if (!st) prepared_ = false;
    };
    prepare(s.versionGet, "SELECT id, from_game_time FROM agg_version WHERE name = ?1");
    prepare(s.versionAdd, "INSERT INTO agg_version (name, from_game_time) VALUES (?1, ?2)");
    prepare(s.versionMark, "UPDATE agg_version SET from_game_time = 1 WHERE id = ?1");
    prepare(s.dayGet, "SELECT 1 FROM agg_device_day WHERE version_id = ?1 AND device = ?2 AND day = ?3");
    prepare(s.dayInsert, "INSERT OR IGNORE INTO agg_device_day VALUES (?1, ?2, ?3)");
    prepare(s.firstGet, "SELECT first_day FROM agg_device_first WHERE version_id = ?1 AND device = ?2");
    prepare(s.firstPut, "INSERT OR REPLACE INTO agg_device_first VALUES (?1, ?2, ?3)");
    prepare(s.sessionGet,
            "SELECT day, length FROM agg_session WHERE version_id = ?1 AND device = ?2 AND open_time = ?3");
    prepare(s.sessionPut, "INSERT OR REPLACE INTO agg_session VALUES (?1, ?2, ?3, ?4, ?5)");
    prepare(s.highestGet, "SELECT level, day FROM agg_level_max WHERE version_id = ?1 AND device = ?2");
    prepare(s.highestPut, "INSERT OR REPLACE INTO agg_level_max VALUES (?1, ?2, ?3, ?4)");
    prepare(s.launches, "INSERT INTO agg_launches VALUES (?1, ?2, ?3)"
                        " ON CONFLICT DO UPDATE SET launches = launches + excluded.launches");
    prepare(s.devices, "INSERT INTO agg_devices VALUES (?1, ?2, ?3, ?4) ON CONFLICT DO UPDATE SET"
                       " fresh = fresh + excluded.fresh, back = back + excluded.back");
    prepare(s.sessions, "INSERT INTO agg_sessions VALUES (?1, ?2, ?3, ?4)"
                        " ON CONFLICT DO UPDATE SET sessions = sessions + excluded.sessions");
    prepare(s.ads, "INSERT INTO agg_ads VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT DO UPDATE SET"
                   " shown = shown + excluded.shown, clicked = clicked + excluded.clicked");
    prepare(s.steps, "INSERT INTO agg_level_steps VALUES (?1, ?2, ?3, ?4, ?5)"
                     " ON CONFLICT DO UPDATE SET devices = devices + excluded.devices");
    prepare(s.seen, "INSERT OR IGNORE INTO agg_level_seen VALUES (?1, ?2, ?3)");
    prepare(s.events, "INSERT INTO agg_events VALUES (?1, ?2, ?3, ?4)"
                      " ON CONFLICT DO UPDATE SET count = count + excluded.count");
}

std::int64_t Aggregates::versionId(const std::string& name, bool fromGameTime) {
    auto it = versions_.find(name);
    if (it == versions_.end()) {
        sql::Statement& get = s_->versionGet;
        get.reset();
        get.bind(1, std::string_view(name));
        if (get.step() == SQLITE_ROW) {
            it = versions_.emplace(name, std::make_pair(get.integer(0), get.integer(1) != 0)).first;
        } else {
            sql::Statement& add = s_->versionAdd;
            add.reset();
            add.bind(1, std::string_view(name));
            add.bind(2, std::int64_t(fromGameTime));
            if (add.step() != SQLITE_DONE) ok_ = false;
            it = versions_.emplace(name, std::make_pair(sqlite3_last_insert_rowid(db_), fromGameTime)).first;
        }
        get.reset();
    }
    if (fromGameTime && !it->second.second) {
        sql::Statement& mark = s_->versionMark;
        mark.reset();
        mark.bind(1, it->second.first);
        if (mark.step() != SQLITE_DONE) ok_ = false;
        it->second.second = true;
    }
    return it->second.first;
}

// True the first time this device is seen on this day (in this version).
bool Aggregates::seenDay(std::int64_t v, const std::string& device, std::int64_t day) {
    auto [it, added] = daysSeen_.try_emplace({v, device, day}, false);
    if (!added) return false;
    sql::Statement& get = s_->dayGet;
    it->second = !found(get, v, std::string_view(device), day);
    get.reset();
    return it->second;
}

void Aggregates::device(std::int64_t v, const std::string& device, std::int64_t day) {
    auto [it, added] = firsts_.try_emplace({v, device});
    First& f = it->second;
    if (added) {
        sql::Statement& get = s_->firstGet;
        if (found(get, v, std::string_view(device))) {
            f.known = true;
            f.day = get.integer(0);
        }
        get.reset();
    }
    if (!f.known) {
        ++devices_[{v, day}][0];
        f = {day, true, true};
    } else if (day > f.day) {
        ++devices_[{v, day}][1];
    } else if (day < f.day) {
        // Seen on an earlier day after all (a clock set back): that day is its first.
        auto& was = devices_[{v, f.day}];
        --was[0];
        ++was[1];
        ++devices_[{v, day}][0];
        f.day = day;
        f.changed = true;
    }
}

void Aggregates::session(std::int64_t v, const Report& r, std::int64_t day) {
    const std::int64_t length = r.updateTime - r.openTime;
    auto [it, added] = openSessions_.try_emplace({v, r.deviceId, r.openTime});
    Session& s = it->second;
    if (added) {
        sql::Statement& get = s_->sessionGet;
        if (found(get, v, std::string_view(r.deviceId), r.openTime)) {
            s.known = true;
            s.day = get.integer(0);
            s.length = get.integer(1);
        }
        get.reset();
    }
    if (!s.known) {
        s = {day, length, true, true};
        ++sessions_[{v, day, std::int64_t(sessionBucket(length))}];
    } else if (length > s.length) {
        const auto from = std::int64_t(sessionBucket(s.length)), to = std::int64_t(sessionBucket(length));
        if (from != to) {
            --sessions_[{v, s.day, from}];
            ++sessions_[{v, s.day, to}];
        }
        s.length = length;
        s.changed = true;
    }
}

void Aggregates::level(std::int64_t v, const Report& r, std::int64_t day) {
    levelsSeen_.emplace(v, day, r.level);
    auto [it, added] = highest_.try_emplace({v, r.deviceId});
    Highest& h = it->second;
    if (added) {
        sql::Statement& get = s_->highestGet;
        if (found(get, v, std::string_view(r.deviceId))) {
            h.known = true;
            h.level = get.integer(0);
            h.day = get.integer(1);
        }
        get.reset();
    }
    if (!h.known || r.level > h.level) {
        ++steps_[{v, day, h.known ? h.level : NO_LEVEL, r.level}];
        h = {r.level, std::max(day, h.day), true, true};
    } else if (day > h.day) {
        h.day = day; // its last day, for the retention
        h.changed = true;
    }
}

bool Aggregates::add(const std::vector<Report>& batch) {
    ok_ = true;
    pendingRows_ += batch.size();
    for (const Report& r : batch) {
        if (r.kind == Kind::Device) continue; // no chart counts device reports
        const std::int64_t day = dayOf(r.receivedMs);
        const std::int64_t scopes[2] = {0, versionId(r.version, r.kind == Kind::GameTime)};
        for (const std::int64_t v : scopes) {
            switch (r.kind) {
            case Kind::GameTime:
                if (seenDay(v, r.deviceId, day)) device(v, r.deviceId, day);
                if (r.openTime == r.updateTime) ++launches_[{v, day}];
                session(v, r, day);
                break;
            case Kind::AdShow:
            case Kind::AdClick:
                ++ads_[{v, day, r.adType}][r.kind == Kind::AdClick];
                break;
            case Kind::LevelRetention:
                level(v, r, day);
                break;
            case Kind::EventCount:
                ++events_[{v, day, r.eventId}];
                break;
            case Kind::Device:
                break;
            }
        }
    }
    return ok_;
}

void Aggregates::discard() {
    versions_.clear();
    launches_.clear();
    devices_.clear();
    sessions_.clear();
    ads_.clear();
    steps_.clear();
    levelsSeen_.clear();
    events_.clear();
    daysSeen_.clear();
    firsts_.clear();
    openSessions_.clear();
    highest_.clear();
    pendingRows_ = 0;
}

bool Aggregates::flush() {
    ok_ = true;
    Statements& s = *s_;
    // Binds the values in order (?1, ?2, ...) and runs the statement.
    auto put = [&](sql::Statement& st, const auto&... values) {
        int i = 0;
        (st.bind(++i, values), ...);
        if (st.step() != SQLITE_DONE) ok_ = false;
        st.reset();
    };
    using std::get;
    for (const auto& [k, n] : launches_)
        put(s.launches, k.first, k.second, n);
    for (const auto& [k, fresh] : daysSeen_)
        if (fresh) put(s.dayInsert, get<0>(k), std::string_view(get<1>(k)), get<2>(k));
    for (const auto& [k, n] : devices_)
        put(s.devices, k.first, k.second, n[0], n[1]);
    for (const auto& [k, f] : firsts_)
        if (f.changed) put(s.firstPut, k.first, std::string_view(k.second), f.day);
    for (const auto& [k, n] : sessions_)
        put(s.sessions, get<0>(k), get<1>(k), get<2>(k), n);
    for (const auto& [k, one] : openSessions_)
        if (one.changed)
            put(s.sessionPut, get<0>(k), std::string_view(get<1>(k)), get<2>(k), one.day, one.length);
    for (const auto& [k, n] : ads_)
        put(s.ads, get<0>(k), get<1>(k), get<2>(k), n[0], n[1]);
    for (const auto& [k, h] : highest_)
        if (h.changed) put(s.highestPut, k.first, std::string_view(k.second), h.level, h.day);
    for (const auto& [k, n] : steps_)
        put(s.steps, get<0>(k), get<1>(k), get<2>(k), get<3>(k), n);
    for (const auto& k : levelsSeen_)
        put(s.seen, get<0>(k), get<1>(k), get<2>(k));
    for (const auto& [k, n] : events_)
        put(s.events, get<0>(k), get<1>(k), std::string_view(get<2>(k)), n);
    const bool written = ok_;
    std::unordered_map<std::string, std::pair<std::int64_t, bool>> versions;
    versions.swap(versions_);
    discard();
    versions_.swap(versions); // the version names are in their table already
    return written;
}

void Aggregates::deleteBefore(std::int64_t cutoffDay) {
    for (const char* table :
         {"agg_launches", "agg_devices", "agg_sessions", "agg_ads", "agg_level_steps", "agg_level_seen",
          "agg_events", "agg_device_day", "agg_session", "agg_level_max"}) {
        sql::Statement del(db_, std::string("DELETE FROM ") + table + " WHERE day < ?1");
        if (!del) continue;
        del.bind(1, cutoffDay);
        del.step();
    }
    // A device no longer seen on any kept day is forgotten; one still seen keeps its first day.
    sql::exec(db_,
              "DELETE FROM agg_device_first WHERE NOT EXISTS (SELECT 1 FROM agg_device_day d"
              " WHERE d.version_id = agg_device_first.version_id AND d.device = agg_device_first.device)");
}

bool Aggregates::rebuild(const std::int64_t* after) {
    struct Source {
        Kind kind;
        const char* select;
    };
    const Source sources[] = {
        {Kind::GameTime,
         "SELECT received_ms, virtual_device_id, version, open_time, update_time FROM game_time"},
        {Kind::AdShow, "SELECT received_ms, virtual_device_id, version, ad_type, 0 FROM ad_show"},
        {Kind::AdClick, "SELECT received_ms, virtual_device_id, version, ad_type, 0 FROM ad_click"},
        {Kind::LevelRetention,
         "SELECT received_ms, virtual_device_id, version, level, 0 FROM level_retention"},
        {Kind::EventCount, "SELECT received_ms, virtual_device_id, version, 0, event_id FROM event_count"},
    };
    std::vector<Report> batch;
    for (const Source& source : sources) {
        sql::Statement rows(db_, std::string(source.select) + " WHERE rowid > ?1 ORDER BY rowid");
        if (!rows) return false;
        rows.bind(1, after ? after[int(source.kind)] : std::numeric_limits<std::int64_t>::min());
        int rc;
        while ((rc = rows.step()) == SQLITE_ROW) {
            Report r;
            r.kind = source.kind;
            r.receivedMs = rows.integer(0);
            r.deviceId = rows.text(1);
            r.version = rows.text(2);
            r.openTime = r.adType = r.level = rows.integer(3);
            r.updateTime = rows.integer(4);
            r.eventId = rows.text(4);
            batch.push_back(std::move(r));
            if (batch.size() == 10000) {
                if (!add(batch) || !flush()) return false;
                batch.clear();
            }
        }
        if (rc != SQLITE_DONE || !add(batch) || !flush()) return false;
        batch.clear();
    }
    return true;
}

bool Aggregates::read(sqlite3* db, const Filter& filter, Dashboard& out, std::string& error) {
    std::int64_t v = 0;
    if (filter.version) {
        sql::Statement s(db, "SELECT id FROM agg_version WHERE name = ?1");
        if (!s) {
            error = std::string("reading the versions: ") + sqlite3_errmsg(db);
            return false;
        }
        s.bind(1, std::string_view(*filter.version));
        v = s.step() == SQLITE_ROW ? s.integer(0) : -1; // a version never seen: nothing
    }
    const std::int64_t from = filter.fromDay.value_or(std::numeric_limits<std::int64_t>::min());
    const std::int64_t to = filter.toDay.value_or(std::numeric_limits<std::int64_t>::max());
    auto run = [&](const char* text, auto&& row) {
        sql::Statement s(db, text);
        if (!s) {
            error = std::string("preparing a dashboard query: ") + sqlite3_errmsg(db);
            return false;
        }
        s.bind(":v", v);
        s.bind(":from", from);
        s.bind(":to", to);
        int rc;
        while ((rc = s.step()) == SQLITE_ROW)
            row(s);
        if (rc != SQLITE_DONE) {
            error = std::string("running a dashboard query: ") + sqlite3_errmsg(db);
            return false;
        }
        return true;
    };
#define IN_RANGE " WHERE version_id = :v AND day BETWEEN :from AND :to "
    std::vector<LevelStep> steps;
    std::vector<std::int64_t> levels;
    for (const auto& b : sessionBuckets())
        out.sessions.push_back({b.label, 0});
    const bool ok =
        run("SELECT day, fresh, back FROM agg_devices" IN_RANGE "AND fresh + back > 0 ORDER BY day",
            [&](sql::Statement& s) {
                out.devices.push_back({s.integer(0), s.integer(1), s.integer(2)});
            }) &&
        run("SELECT day, launches FROM agg_launches" IN_RANGE "AND launches > 0 ORDER BY day",
            [&](sql::Statement& s) {
                out.launches.push_back({s.integer(0), s.integer(1)});
            }) &&
        run("SELECT bucket, SUM(sessions) FROM agg_sessions" IN_RANGE "GROUP BY bucket",
            [&](sql::Statement& s) {
                const auto i = std::size_t(s.integer(0));
                if (i < out.sessions.size()) out.sessions[i].count = s.integer(1);
            }) &&
        run("SELECT ad_type, SUM(shown), SUM(clicked) FROM agg_ads" IN_RANGE
            "GROUP BY ad_type ORDER BY ad_type",
            [&](sql::Statement& s) {
                out.ads.push_back({s.integer(0), s.integer(1), s.integer(2)});
            }) &&
        run("SELECT from_level, to_level, SUM(devices) FROM agg_level_steps" IN_RANGE "GROUP BY 1, 2",
            [&](sql::Statement& s) {
                steps.push_back({s.integer(0), s.integer(1), s.integer(2)});
            }) &&
        run("SELECT DISTINCT level FROM agg_level_seen" IN_RANGE "ORDER BY 1 LIMIT 10000",
            [&](sql::Statement& s) { levels.push_back(s.integer(0)); }) &&
        run("SELECT day, event_id, count FROM agg_events" IN_RANGE "ORDER BY day, event_id",
            [&](sql::Statement& s) {
                out.events.push_back({s.integer(0), s.text(1), s.integer(2)});
            }) &&
        run("SELECT name FROM agg_version WHERE from_game_time ORDER BY name LIMIT 200",
            [&](sql::Statement& s) { out.versions.push_back(s.text(0)); });
#undef IN_RANGE
    out.levels = funnelFromSteps(steps, levels);
    return ok;
}

} // namespace ts
