#include "platform/base/kvstore.hpp"

#include "platform/base/context.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <sqlite3.h>
#include <sys/stat.h>

// Durability: WAL with synchronous=FULL. Each set commits its own transaction, and in WAL mode a
// FULL commit fsyncs the log before returning, so the value survives a crash or power loss the
// moment set*() returns. WAL needs one fsync per commit where the rollback journal needs several,
// which matters because the game writes keys on the game thread during play.
//
// When the file cannot take a write (another process holds the write lock, the disk is full or
// read-only), the value stays in memory as pending and the next write commits it with its own;
// the first failure of a run of them is logged once. Waiting for a lock is bounded by a few
// milliseconds during play, so a locked store never stalls a frame, and a little longer at close.

namespace pf {
namespace {

constexpr int OPEN_WAIT_MS = 1000; // once, at start-up
constexpr int WRITE_WAIT_MS = 5;   // inside a frame
constexpr int CLOSE_WAIT_MS = 250; // the last chance for pending values
constexpr const char* SIDE_FILES[] = {"-wal", "-shm", "-journal"};

// A path as the path part of an SQLite file: URI.
std::string uriPath(const std::string& path) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c <= ' ' || c >= 0x7F) {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

bool fileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Looked at without opening it (lstat never waits): a regular file, a link to one, or nothing.
bool regularOrMissing(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT;
    if (S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0) return errno == ENOENT;
    return S_ISREG(st.st_mode);
}

// Codes that mean the file's content is unusable, as opposed to the file being unreachable
// (busy, no permission, disk full), where moving it aside could throw away a good store.
bool meansCorrupt(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_ERROR ||
           primary == SQLITE_FORMAT || primary == SQLITE_SCHEMA;
}

// Renames the store and its side files to "<path>.corrupt-<n>" with the first free n.
bool moveAside(const std::string& path) {
    for (int n = 1; n < 10000; ++n) {
        std::string aside = path + ".corrupt-" + std::to_string(n);
        if (fileExists(aside)) continue;
        if (std::rename(path.c_str(), aside.c_str()) != 0) return false;
        for (const char* side : SIDE_FILES)
            if (fileExists(path + side)) std::rename((path + side).c_str(), (aside + side).c_str());
        Log::error("key-value store " + path + " is damaged; moved it to " + aside + " and started empty");
        return true;
    }
    return false;
}

int clampToInt(sqlite3_int64 v) {
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

// Closed by the context's reset(); the next use opens the store of the writable folder then.
struct OpenStore {
    std::unique_ptr<KeyValueStore> store;
};
std::unique_ptr<KeyValueStore>& shared() {
    return Context::value<OpenStore>(Context::Stage::base).store;
}

} // namespace

KeyValueStore& KeyValueStore::instance() {
    auto& store = shared();
    if (!store) store = std::make_unique<KeyValueStore>(Files::instance().writableDir() + "store.sqlite");
    return *store;
}

void KeyValueStore::resetInstance() {
    shared().reset();
}

KeyValueStore::KeyValueStore(std::string path) : path_(std::move(path)) {
    open();
}

KeyValueStore::~KeyValueStore() {
    close();
}

namespace {
struct SessionOnly {
    bool on = false;
};
bool& sessionOnly() {
    return Context::value<SessionOnly>(Context::Stage::base).on;
}
} // namespace

void KeyValueStore::setSessionOnly(bool on) {
    sessionOnly() = on;
}

void KeyValueStore::open() {
    // SQLite opens its files by name and waits in open() on a pipe for a writer that never comes
    // (a signal only restarts the wait): anything but a regular file is refused before it looks.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        if (const std::string file = path_ + suffix; !regularOrMissing(file)) {
            Log::error("key-value store " + path_ + " cannot be opened (" + file +
                       " is not a regular file); values are kept in memory only");
            openInMemory();
            return;
        }
    if (sessionOnly()) {
        if (!fileExists(path_) || !openReadOnly()) openInMemory();
        troubled_ = true;
        Log::write("key-value store " + path_ +
                   ": another instance writes it; changes are kept for this session only");
        return;
    }
    int rc = openFile();
    if (rc == SQLITE_OK) return;
    std::string why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    close();
    if (meansCorrupt(rc) && moveAside(path_)) {
        rc = openFile();
        if (rc == SQLITE_OK) return;
        why = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        close();
    }
    if (fileExists(path_) && openReadOnly()) {
        Log::error("key-value store " + path_ + " cannot be written (" + why +
                   "); stored values are read, changes are kept for this session only");
        troubled_ = true;
        return;
    }
    Log::error("key-value store " + path_ + " cannot be opened (" + why +
               "); values are kept in memory only");
    openInMemory();
}

// Reads what the file holds when it cannot be written. A WAL store in a read-only folder cannot
// make its shared-memory file, so the last try reads it as immutable (without its log).
bool KeyValueStore::openReadOnly() {
    for (const std::string& name : {path_, "file:" + uriPath(path_) + "?immutable=1"}) {
        const int flags = SQLITE_OPEN_READONLY | (name == path_ ? 0 : SQLITE_OPEN_URI);
        if (sqlite3_open_v2(name.c_str(), &db_, flags, nullptr) == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, OPEN_WAIT_MS);
            if (loadCache() == SQLITE_OK) {
                readOnly_ = true;
                return true;
            }
        }
        close();
    }
    return false;
}

int KeyValueStore::openFile() {
    int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return rc;
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, OPEN_WAIT_MS);

    // The first read of the file: a file that is not a database fails here.
    sqlite3_stmt* check = nullptr;
    rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(check);
    const auto* verdict = rc == SQLITE_ROW ? sqlite3_column_text(check, 0) : nullptr;
    bool healthy = verdict && std::string(reinterpret_cast<const char*>(verdict)) == "ok";
    if (rc != SQLITE_ROW) rc = sqlite3_reset(check);
    sqlite3_finalize(check);
    if (!healthy) return rc == SQLITE_ROW || rc == SQLITE_OK || rc == SQLITE_DONE ? SQLITE_CORRUPT : rc;

    rc = sqlite3_exec(db_,
                      "PRAGMA journal_mode=WAL;"
                      "PRAGMA synchronous=FULL;"
                      "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY, value INTEGER NOT NULL,"
                      " is_bool INTEGER NOT NULL);",
                      nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return rc;

    rc = sqlite3_prepare_v2(
        db_,
        "INSERT INTO kv(key, value, is_bool) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value, is_bool = excluded.is_bool",
        -1, &upsert_, nullptr);
    if (rc == SQLITE_OK) rc = loadCache();
    if (rc == SQLITE_OK) sqlite3_busy_timeout(db_, WRITE_WAIT_MS);
    // A file that refuses writes (SQLite falls back to reading it) is a read-only store.
    readOnly_ = rc == SQLITE_OK && sqlite3_db_readonly(db_, "main") == 1;
    if (readOnly_) {
        Log::error("key-value store " + path_ + " is read-only; changes are kept for this session only");
        troubled_ = true;
    }
    return rc;
}

void KeyValueStore::openInMemory() {
    std::string file = path_;
    path_ = ":memory:";
    int rc = openFile();
    path_ = std::move(file);
    if (rc != SQLITE_OK) {
        Log::error("key-value store: no memory store either; reads give defaults");
        close();
    }
}

void KeyValueStore::close() {
    if (db_ && !pending_.empty() && !readOnly_) {
        sqlite3_busy_timeout(db_, CLOSE_WAIT_MS);
        flush();
    }
    pending_.clear();
    readOnly_ = troubled_ = false;
    sqlite3_finalize(upsert_);
    upsert_ = nullptr;
    cache_.clear();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

// Every value, read once; a row that cannot be read counts against the file like a failed check.
int KeyValueStore::loadCache() {
    cache_.clear();
    sqlite3_stmt* rows = nullptr;
    int rc = sqlite3_prepare_v2(db_, "SELECT key, value, is_bool FROM kv", -1, &rows, nullptr);
    if (rc != SQLITE_OK) return rc;
    while ((rc = sqlite3_step(rows)) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(rows, 0));
        std::string key(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(rows, 0)));
        cache_[key] = {sqlite3_column_int64(rows, 1), sqlite3_column_int64(rows, 2) != 0};
    }
    sqlite3_finalize(rows);
    if (rc == SQLITE_DONE) return SQLITE_OK;
    cache_.clear();
    return rc;
}

const KeyValueStore::Stored* KeyValueStore::find(const std::string& key) const {
    auto it = cache_.find(key);
    return it == cache_.end() ? nullptr : &it->second;
}

int KeyValueStore::getInt(const std::string& key, int defaultValue) const {
    const Stored* s = find(key);
    if (!s) return defaultValue;
    return s->isBool ? (s->value != 0 ? 1 : 0) : clampToInt(s->value);
}

bool KeyValueStore::getBool(const std::string& key, bool defaultValue) const {
    const Stored* s = find(key);
    return s ? s->value != 0 : defaultValue;
}

void KeyValueStore::setInt(const std::string& key, int value) {
    write(key, value, false);
}
void KeyValueStore::setBool(const std::string& key, bool value) {
    write(key, value ? 1 : 0, true);
}

bool KeyValueStore::has(const std::string& key) const {
    return find(key) != nullptr;
}

std::map<std::string, KeyValueStore::Value> KeyValueStore::all() const {
    std::map<std::string, Value> out;
    for (const auto& [key, s] : cache_) {
        if (s.isBool)
            out[key] = s.value != 0;
        else
            out[key] = clampToInt(s.value);
    }
    return out;
}

namespace {
struct StoreObserver {
    KeyValueStore::WriteObserver observer;
};
KeyValueStore::WriteObserver& writeObserver() {
    return Context::value<StoreObserver>(Context::Stage::base).observer;
}
} // namespace

void KeyValueStore::setWriteObserver(WriteObserver observer) {
    writeObserver() = std::move(observer);
}

void KeyValueStore::write(const std::string& key, int value, bool isBool) {
    if (const Stored* s = find(key); s && s->value == value && s->isBool == isBool) return;
    if (const WriteObserver& observer = writeObserver()) observer(key, value, isBool);
    // Reads see the new value at once, whether or not the file takes it now.
    cache_[key] = {value, isBool};
    pending_[key] = {value, isBool};
    if (readOnly_) {
        pending_.clear();
        troubleOnce("\"" + key +
                    "\" and later changes are kept for this session only (the store is read-only)");
        return;
    }
    if (!upsert_) {
        pending_.clear();
        troubleOnce("\"" + key + "\" not written, no store is open");
        return;
    }
    flush();
}

// Every pending value in one transaction; on failure they all stay pending.
void KeyValueStore::flush() {
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (auto it = pending_.begin(); rc == SQLITE_OK && it != pending_.end(); ++it) {
        sqlite3_bind_text(upsert_, 1, it->first.data(), static_cast<int>(it->first.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(upsert_, 2, it->second.value);
        sqlite3_bind_int(upsert_, 3, it->second.isBool ? 1 : 0);
        rc = sqlite3_step(upsert_) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db_);
        sqlite3_reset(upsert_);
        sqlite3_clear_bindings(upsert_);
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        pending_.clear();
        troubled_ = false;
        return;
    }
    const std::string why = sqlite3_errstr(rc);
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    troubleOnce("writing failed (" + why +
                "); changes are kept in memory and tried again with each write, lost if the game ends first");
}

void KeyValueStore::troubleOnce(const std::string& what) {
    if (troubled_) return;
    troubled_ = true;
    Log::error("key-value store " + path_ + ": " + what);
}

} // namespace pf
