#pragma once
// The persistent key-value store: typed integers and bools with defaults, each write durable when
// the call returns. Backed by one SQLite file in the writable directory. A missing or corrupt file
// starts an empty store (the corrupt one is moved aside, never overwritten in place); anything but
// a regular file in its place (a directory, a pipe, a device) is never opened: values are then kept
// in memory for the session.
// When the file cannot take a write, nothing blocks and nothing already stored is lost: a locked
// or full store keeps changed values in memory and commits them with the next write that gets
// through (or at close); a store that can only be read (read-only folder or file) shows what it
// holds and keeps changes for the session. Each run of failures is logged once.
// Values are cached: reads never touch the file, and writing a value that is already stored is
// skipped (the game rewrites the same counters many times a turn). The file is read once, at open,
// so one process keeps one store per file.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>

struct sqlite3;
struct sqlite3_stmt;

namespace pf {

class KeyValueStore {
public:
    using Value = std::variant<int, bool>;

    // The store the game uses; opened on first use in the writable directory ("store.sqlite").
    static KeyValueStore& instance();
    // Closes the shared store so the next instance() opens the file again (tests, data-dir switch).
    static void resetInstance();

    explicit KeyValueStore(std::string path);
    ~KeyValueStore();
    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

    int getInt(const std::string& key, int defaultValue = 0) const;
    bool getBool(const std::string& key, bool defaultValue = false) const;
    void setInt(const std::string& key, int value);
    void setBool(const std::string& key, bool value);
    bool has(const std::string& key) const;
    // Told of each write that changes a value, before the store commits it (a kill test's
    // journal); an empty function removes it. One for the process.
    using WriteObserver = std::function<void(const std::string& key, int value, bool isBool)>;
    static void setWriteObserver(WriteObserver observer);

    // Stores opened from now on (until the context's reset) show what their file holds and keep every change
    // for the session only, never writing the file (a second instance of the game on the same folder).
    static void setSessionOnly(bool on);

    // Every stored key with its typed value (for the state dump).
    std::map<std::string, Value> all() const;
    const std::string& path() const { return path_; }

private:
    void open();
    int openFile();      // SQLite result code; SQLITE_OK when the file is a usable store
    bool openReadOnly(); // the file's values, when it cannot be opened for writing
    void openInMemory(); // last resort: the session still works, nothing persists
    void close();
    void write(const std::string& key, int value, bool isBool);
    void flush();
    void troubleOnce(const std::string& what);
    int loadCache(); // SQLite result code

    struct Stored {
        long long value = 0; // as the file holds it; may lie outside int
        bool isBool = false;
    };
    const Stored* find(const std::string& key) const;

    std::string path_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    std::map<std::string, Stored> cache_;   // what reads see
    std::map<std::string, Stored> pending_; // in the cache, not yet in the file
    bool readOnly_ = false;
    bool troubled_ = false; // a failure was logged and nothing has been written since
};

} // namespace pf
