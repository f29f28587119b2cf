#pragma once
// The store for when one machine is outgrown: ClickHouse through its HTTP interface (libcurl),
// MergeTree tables partitioned by month, the same dashboard. The server keeps nothing of its own
// but a local spool (SQLite): a batch ClickHouse cannot take now is kept there and sent, in
// order, once it is back. A report may reach ClickHouse twice (sent, then the spool's delete cut
// short); every count is over distinct report ids, so none counts twice.

#include "store.hpp"

#include <memory>
#include <string>

struct sqlite3;

namespace ts {

class ClickHouseStore : public Store {
public:
    // `url` "clickhouse://HOST:PORT/DB"; the tables are made when absent. nullptr with `error`
    // when the address or the spool is unusable (an unreachable ClickHouse is not an error).
    static std::unique_ptr<ClickHouseStore> open(const std::string& url, const std::string& spoolPath,
                                                 std::string& error);
    ~ClickHouseStore() override;

    WriteOutcome write(const std::vector<Report>& batch, std::string& error) override;
    void deleteBefore(std::int64_t cutoffMs) override;
    bool dashboard(const Filter& filter, Dashboard& out, std::string& error) override;
    bool counts(std::int64_t (&perKind)[KIND_COUNT], std::string& error) override;
    void tick() override;

    std::int64_t spooled(); // batches waiting in the spool

private:
    ClickHouseStore(std::string base, std::string database, sqlite3* spool);
    bool ensureTables(std::string& error);
    bool insert(int kind, const std::string& rows, std::string& error);
    bool forwardSpool(std::string& error); // true when the spool is empty afterwards
    // Runs `query` (with the filter as the external table "filter" when given); its output.
    bool run(const std::string& query, const Filter* filter, std::string& out, std::string& error);

    std::string base_, database_;
    sqlite3* spool_;
    bool tablesMade_ = false;
};

// "clickhouse://HOST:PORT/DB" -> base "http://HOST:PORT", DB; false when it is not that.
bool parseClickHouseUrl(const std::string& url, std::string& base, std::string& database);

} // namespace ts
