#include "sqlite_util.hpp"

namespace ts::sql {

Statement::Statement(sqlite3* db, std::string_view text) {
    if (sqlite3_prepare_v2(db, text.data(), int(text.size()), &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::operator=(Statement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::bind(const char* name, std::int64_t value) {
    if (const int i = sqlite3_bind_parameter_index(stmt_, name)) sqlite3_bind_int64(stmt_, i, value);
}
void Statement::bind(const char* name, const std::string& value) {
    if (const int i = sqlite3_bind_parameter_index(stmt_, name))
        sqlite3_bind_text(stmt_, i, value.data(), int(value.size()), SQLITE_TRANSIENT);
}
void Statement::bindNull(const char* name) {
    if (const int i = sqlite3_bind_parameter_index(stmt_, name)) sqlite3_bind_null(stmt_, i);
}
void Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
}
void Statement::bind(int index, double value) {
    sqlite3_bind_double(stmt_, index, value);
}
void Statement::bind(int index, std::string_view value) {
    sqlite3_bind_text(stmt_, index, value.data(), int(value.size()), SQLITE_TRANSIENT);
}
void Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
}

int Statement::step() {
    return sqlite3_step(stmt_);
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p), std::size_t(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

int exec(sqlite3* db, const char* text) {
    return sqlite3_exec(db, text, nullptr, nullptr, nullptr);
}

bool transient(int code) {
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_FULL:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_PROTOCOL:
        return true;
    default:
        return false;
    }
}

} // namespace ts::sql
