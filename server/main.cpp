// telemetry-server: takes the game's reports, keeps them (SQLite, or ClickHouse), shows a dashboard.

#include "batcher.hpp"
#include "clickhouse_store.hpp"
#include "http_server.hpp"
#include "settings.hpp"
#include "sqlite_store.hpp"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <random>
#include <sys/resource.h>
#include <thread>
#include <vector>

namespace {

// Many connections need many descriptors: take the hard limit.
void raiseDescriptorLimit() {
    // Only the soft limit moves, up to the hard limit, which needs no privilege. A failure at
    // either call is ignored: the server then starts with the descriptors it already has.
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

// Builds 64 hex digits. Each takes the low four bits of one draw, so the index stays within the 16
// digits and the key holds 64 * 4 = 256 drawn bits.
std::string randomKey() {
    std::random_device random;
    static constexpr char HEX[] = "0123456789abcdef";
    std::string key;
    for (int i = 0; i < 64; ++i)
        key += HEX[random() & 15];
    return key;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    // argv + 1 skips the program's name. Settings that cannot be used end with exit code 2, a
    // store or an address that cannot be opened with 1.
    const auto settings = ts::parseSettings(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!settings) {
        std::fprintf(stderr, "telemetry-server: %s\n", error.c_str());
        return 2;
    }
    if (settings->help) {
        std::cout << ts::helpText();
        return 0;
    }
    // Writing to a connection the client has closed raises SIGPIPE, which by default ends the
    // process. Ignored, it leaves the write to fail with an error for that one connection.
    std::signal(SIGPIPE, SIG_IGN);
    // Past a file-size limit writes fail (503, like a full disk) instead of killing the server.
    std::signal(SIGXFSZ, SIG_IGN);
    raiseDescriptorLimit();

    // The order of these locals matters: they are destroyed in reverse, so the server goes before
    // the ingest, the batcher and the store it reaches through plain references and pointers.
    // `store` owns nothing and stays null for "none".
    std::unique_ptr<ts::SqliteStore> sqlite;
    std::unique_ptr<ts::ClickHouseStore> clickhouse;
    ts::Store* store = nullptr;
    std::string idfaKey = settings->idfaKey.value_or("");
    if (settings->store == "sqlite") {
        sqlite = ts::SqliteStore::open(settings->db, settings->busyTimeoutMs, error);
        if (!sqlite) {
            std::fprintf(stderr, "telemetry-server: %s\n", error.c_str());
            return 1;
        }
        // A key given in the settings wins and is not written to the database.
        if (idfaKey.empty()) {
            // Made once and kept, so one device hashes the same across restarts.
            idfaKey = sqlite->meta("idfa_key");
            if (idfaKey.empty()) {
                idfaKey = randomKey();
                // Going on with an unsaved key would give the next start a different one, and the
                // same device would then hash to another value.
                if (!sqlite->setMeta("idfa_key", idfaKey)) {
                    std::fprintf(stderr, "telemetry-server: cannot keep the advertising-id key in %s\n",
                                 settings->db.c_str());
                    return 1;
                }
            }
        }
        store = sqlite.get();
    } else if (settings->store != "none") {
        // Several servers may write to one ClickHouse: the one key they share is a setting.
        if (idfaKey.empty() && !settings->keepIdfa) {
            std::fprintf(stderr,
                         "telemetry-server: a ClickHouse store needs --idfa-key KEY (or --keep-idfa)\n");
            return 2;
        }
        // With no spool set, its path follows the database setting: "a.db" gives "a.db.spool".
        const std::string spool = settings->spool.empty() ? settings->db + ".spool" : settings->spool;
        clickhouse = ts::ClickHouseStore::open(settings->store, spool, error);
        if (!clickhouse) {
            std::fprintf(stderr, "telemetry-server: %s\n", error.c_str());
            return 1;
        }
        store = clickhouse.get();
    }
    // Still empty here only for store "none", or for ClickHouse with keepIdfa. This key lives as
    // long as the process.
    if (idfaKey.empty()) idfaKey = randomKey();

    std::unique_ptr<ts::Batcher> batcher;
    if (store) batcher = std::make_unique<ts::Batcher>(*store, settings->batch);
    ts::Ingest ingest(batcher.get(), idfaKey, settings->keepIdfa);

    ts::HttpServer server(settings->threads, settings->http, settings->limits, ingest, store);
    if (!server.listen(error)) {
        std::fprintf(stderr, "telemetry-server: %s\n", error.c_str());
        return 1;
    }
    const std::string host = settings->http.address.find(':') != std::string::npos
                                 ? "[" + settings->http.address + "]"
                                 : settings->http.address;
    const std::string origin = "http://" + host + ":" + std::to_string(server.port());
    std::printf("telemetry-server: listening on %s, reports under %s/, store %s\n", origin.c_str(),
                (origin + settings->http.basePath).c_str(),
                settings->store == "sqlite" ? settings->db.c_str() : settings->store.c_str());
    std::printf("dashboard: %s/dashboard\n", origin.c_str());
    // Into a pipe or a file stdout is buffered in blocks, and run() below does not return until
    // shutdown; unflushed, these lines could stay unseen all that time.
    std::fflush(stdout);

    boost::asio::signal_set signals(server.io(), SIGINT, SIGTERM);
    // The handler runs inside run(), while main's locals that it captures by reference are still
    // alive. The loops must keep turning until the batcher has stopped, since they carry the last
    // answers.
    signals.async_wait([&](const boost::system::error_code&, int) {
        server.stop();
        // What is queued is written and answered before the network stops.
        if (batcher) batcher->stop();
        server.shutdown();
    });
    server.run();
    return 0;
}
