#pragma once
// Small helpers over SQLite's C interface shared by the store and the spool: statements that
// finalize themselves, values always bound as parameters.

#include <cstdint>
#include <sqlite3.h>
#include <string>
#include <string_view>

namespace ts::sql {

class Statement {
public:
    Statement() = default;
    Statement(sqlite3* db, std::string_view text);
    ~Statement();
    Statement(Statement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() const { return stmt_; }
    void reset();
    // Binds by name when the statement has that parameter (":from"); no-op otherwise.
    void bind(const char* name, std::int64_t value);
    void bind(const char* name, const std::string& value);
    void bindNull(const char* name);
    void bind(int index, std::int64_t value);
    void bind(int index, double value);
    void bind(int index, std::string_view value);
    void bindNull(int index);
    int step(); // SQLITE_ROW, SQLITE_DONE or an error
    std::int64_t integer(int column) const;
    std::string text(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Runs statements that take no values; the SQLite result code.
int exec(sqlite3* db, const char* text);
// Whether a result code means "try later" (locked, full disk, I/O): 503, not a broken request.
bool transient(int code);

} // namespace ts::sql
