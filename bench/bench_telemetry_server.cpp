// telemetry-server under load from wrk on 127.0.0.1 with the game's real query strings, each
// figure beside its reference in the same run:
// - reports a second with durable storage, beside the same server with storage off (goal >= 0.8x)
//   and beside nginx-light answering 200 and writing its access log (goal >= 1.0x), at 64 and 256
//   connections;
// - 99th percentile latency at half the peak rate (an open-loop client of our own: wrk keeps no
//   fixed rate) over the connections the peak was reached with, goal <= 20 ms, beside storage off
//   and nginx-light at the same rate, taken in turns;
// - resident memory over many reports (goal: flat);
// - the dashboard's queries over many stored reports (goal <= 1 s on SQLite), and on ClickHouse
//   (Debian's clickhouse-server started here) beside it.
// BLOCKGAME_BENCH_QUICK=1 (or --quick) runs short passes: 2 s loads, 100,000 rows. The full run
// stores 10 million reports for the memory and dashboard figures (TELEMETRY_BENCH_ROWS to change).

#include "clickhouse_store.hpp"
#include "server_process.hpp"
#include "sqlite_store.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace server_test;
using Clock = std::chrono::steady_clock;

bool quick = false;

std::string which(const std::string& name) {
    for (const char* dir : {"/usr/bin/", "/usr/sbin/", "/usr/local/bin/"}) {
        const std::string path = std::string(dir) + name;
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return "";
}

std::string run(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        ::pclose(p);
    }
    return out;
}

// The game's reports, as its client sends them, over 200 devices.
std::vector<std::string> gameTargets() {
    std::vector<std::string> t;
    for (int d = 0; d < 200; ++d) {
        const std::string id = "8F2A6C1E-" + std::to_string(10000 + d);
        t.push_back(deviceTarget(id, "6D92078A-8246-4BA4-AE5B-" + std::to_string(761048610000LL + d)));
        t.push_back(gameTimeTarget(id, 1798800000 + d, 1798800000 + d, "1.4.2"));
        t.push_back(adTarget(false, 1 + d % 2, id, "1.4.2"));
        t.push_back(adTarget(true, 1, id, "1.4.2"));
        t.push_back(levelTarget(d % 40, id, "1.4.2"));
        t.push_back(eventTarget(d % 3 ? "gameOverAd" : "loadingAd", id, "1.4.2"));
    }
    return t;
}

std::string luaScript(const std::string& dir, const std::string& prefix = "") {
    const std::string path = dir + "/reports.lua";
    std::ofstream lua(path);
    lua << "local paths = {\n";
    for (const auto& t : gameTargets())
        lua << "  \"" << prefix << t << "\",\n";
    lua << "}\nlocal i = 0\nrequest = function()\n  i = i % #paths + 1\n  return wrk.format(\"GET\", "
           "paths[i])\nend\n";
    return path;
}

struct WrkResult {
    double perSecond = 0, p99ms = 0;
    long long non2xx = 0;
};

// Two of wrk's threads are both busy at about 155,000 requests/s on this machine, which is where
// nginx-light and the server without storage stood: four keep the client from being the ceiling.
constexpr int WRK_THREADS = 4;

WrkResult wrk(const std::string& wrkPath, const std::string& script, std::uint16_t port, int connections,
              int seconds) {
    const std::string out =
        run(wrkPath + " -t" + std::to_string(WRK_THREADS) + " -c" + std::to_string(connections) + " -d" +
            std::to_string(seconds) + "s --latency -s " + script +
            " http://127.0.0.1:" + std::to_string(port) + "/ 2>&1");
    WrkResult r;
    if (const auto at = out.find("Requests/sec:"); at != std::string::npos)
        r.perSecond = std::atof(out.c_str() + at + 13);
    if (const auto at = out.find(" 99%"); at != std::string::npos) {
        const double v = std::atof(out.c_str() + at + 4);
        const std::string unit = out.substr(out.find_first_not_of(" 0123456789.", at + 4), 2);
        r.p99ms = unit == "us" ? v / 1000 : unit[0] == 's' ? v * 1000 : v;
    }
    if (const auto at = out.find("Non-2xx or 3xx responses:"); at != std::string::npos)
        r.non2xx = std::atoll(out.c_str() + at + 26);
    return r;
}

long long rows_(const std::string& db) {
    long long n = 0;
    for (const char* t : {"device", "game_time", "ad_show", "ad_click", "level_retention", "event_count"})
        n += rows(db, t).value_or(0);
    return n;
}

long rssKb(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

// nginx-light answering every GET with 200 and writing its access log, what a studio would
// otherwise put up; as many workers as the server has threads.
class Nginx {
public:
    Nginx(const std::string& exe, const std::string& dir, std::uint16_t port, int workers) : dir_(dir) {
        std::ofstream conf(dir + "/nginx.conf");
        conf << "worker_processes " << workers << ";\npid " << dir << "/nginx.pid;\nerror_log " << dir
             << "/error.log;\ndaemon off;\nevents { worker_connections 4096; }\nhttp {\n  access_log " << dir
             << "/access.log;\n  client_body_temp_path " << dir << ";\n  proxy_temp_path " << dir
             << ";\n  fastcgi_temp_path " << dir << ";\n  uwsgi_temp_path " << dir << ";\n  scgi_temp_path "
             << dir << ";\n  keepalive_requests 1000000;\n  server {\n    listen 127.0.0.1:" << port
             << ";\n    location / { return 200 \"ok\\n\"; }\n  }\n}\n";
        conf.close();
        pid_ = ::fork();
        if (pid_ == 0) {
            ::execl(exe.c_str(), exe.c_str(), "-c", (dir + "/nginx.conf").c_str(), "-p", dir.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    ~Nginx() {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }

private:
    std::string dir_;
    int pid_ = -1;
};

std::uint16_t freePort() {
    // A server on port 0 picks one; nginx needs one named: take the kernel's next and hope it stays free.
    ServerProcess probe({"--store", "none"});
    return probe.port();
}

// Open loop: `connections` clients send at fixed times adding up to `rate` a second; a latency is
// measured from the time the request was due, so a stall counts in full.
double p99AtRate(std::uint16_t port, double rate, int connections, double seconds) {
    const auto targets = gameTargets();
    std::vector<std::vector<double>> latencies(static_cast<std::size_t>(connections));
    std::vector<std::thread> threads;
    const auto start = Clock::now() + std::chrono::milliseconds(100);
    const double interval = double(connections) / rate;
    for (int c = 0; c < connections; ++c)
        threads.emplace_back([&, c] {
            Connection conn(port);
            auto due = start + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(interval * double(c) / double(connections)));
            std::size_t i = std::size_t(c);
            while (due < start + std::chrono::duration_cast<Clock::duration>(
                                     std::chrono::duration<double>(seconds))) {
                std::this_thread::sleep_until(due);
                const Response r = conn.get(targets[i++ % targets.size()]);
                if (r.status != 200) break;
                latencies[std::size_t(c)].push_back(
                    std::chrono::duration<double, std::milli>(Clock::now() - due).count());
                due += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(interval));
            }
        });
    for (auto& t : threads)
        t.join();
    std::vector<double> all;
    for (auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    if (all.empty()) return -1;
    std::sort(all.begin(), all.end());
    return all[std::min(all.size() - 1, std::size_t(double(all.size()) * 0.99))];
}

// Fills `store` with `rows` reports over two months and 50,000 devices; then the dashboard's
// queries, median of 3.
void dashboardFigure(ts::Store& store, const char* name, long long rows) {
    std::string error;
    std::vector<ts::Report> batch;
    const auto begin = Clock::now();
    const std::int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    for (long long i = 0; i < rows; ++i) {
        ts::Report r;
        r.kind = ts::Kind(i % ts::KIND_COUNT);
        r.id = std::uint64_t(i);
        r.receivedMs = now - (i % 60) * 86400000LL;
        r.deviceId = "device-" + std::to_string(i % 50000);
        r.appType = 43;
        r.version = i % 7 ? "1.4.2" : "1.4.1";
        r.openTime = 1798800000 + (i / 6) % 100000;
        r.updateTime = r.openTime + (i % 5) * 200;
        r.adType = 1 + i % 2;
        r.level = i % 60;
        r.eventId = i % 3 ? "gameOverAd" : "loadingAd";
        batch.push_back(std::move(r));
        if (batch.size() == 20000 || i + 1 == rows) {
            if (store.write(batch, error) != ts::WriteOutcome::Stored) {
                std::printf("FIGURE dashboard queries on %s: writing failed (%s)\n", name, error.c_str());
                return;
            }
            batch.clear();
        }
    }
    const double fill = std::chrono::duration<double>(Clock::now() - begin).count();
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) {
        ts::Dashboard d;
        const auto t0 = Clock::now();
        if (!store.dashboard({}, d, error)) {
            std::printf("FIGURE dashboard queries on %s: failed (%s)\n", name, error.c_str());
            return;
        }
        times.push_back(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    std::sort(times.begin(), times.end());
    std::printf("FIGURE dashboard queries over %lld stored reports on %s (all dates): %.1f ms median of 3 "
                "(goal on SQLite: at most 1 s); filled in %.1f s\n",
                rows, name, times[1] * 1000, fill);
}

} // namespace

int main(int argc, char** argv) {
    quick = std::getenv("BLOCKGAME_BENCH_QUICK") != nullptr || std::getenv("BENCH_QUICK") != nullptr;
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--quick") == 0) quick = true;
    const int seconds = quick ? 2 : 10;
    const char* rowsEnv = std::getenv("TELEMETRY_BENCH_ROWS");
    const long long rows = rowsEnv ? std::atoll(rowsEnv) : quick ? 100000 : 10000000;
    TempDir dir;
    const std::string wrkPath = which("wrk"), nginxPath = which("nginx");
    const int threads = 2;
    if (wrkPath.empty()) {
        std::printf("FIGURE telemetry-server load: skipped, wrk is not installed (tools/install-deps.sh)\n");
    } else {
        const std::string script = luaScript(dir.path());
        double peak = 0;
        int peakConnections = 64;
        for (int connections : {64, 256}) {
            WrkResult durable, off, nginx;
            {
                std::vector<std::string> args{"--db", dir.file("load.db"), "--threads",
                                              std::to_string(threads)};
                if (const char* extra = std::getenv("TELEMETRY_BENCH_ARGS")) {
                    std::istringstream words(extra);
                    for (std::string w; words >> w;)
                        args.push_back(w);
                }
                ServerProcess s(args);
                durable = wrk(wrkPath, script, s.port(), connections, seconds);
            }
            {
                ServerProcess s({"--store", "none", "--threads", std::to_string(threads)});
                off = wrk(wrkPath, script, s.port(), connections, seconds);
            }
            if (!nginxPath.empty()) {
                const std::uint16_t port = freePort();
                Nginx n(nginxPath, dir.path(), port, threads);
                nginx = wrk(wrkPath, script, port, connections, seconds);
            }
            if (durable.perSecond > peak) {
                peak = durable.perSecond;
                peakConnections = connections;
            }
            std::printf(
                "FIGURE reports/s at %d connections, %d server threads: durable %.0f, storage off %.0f "
                "(%.2fx, goal >= 0.8x), nginx-light with its access log %.0f (%.2fx, goal >= 1.0x); "
                "non-2xx durable %lld\n",
                connections, threads, durable.perSecond, off.perSecond,
                off.perSecond > 0 ? durable.perSecond / off.perSecond : 0.0, nginx.perSecond,
                nginx.perSecond > 0 ? durable.perSecond / nginx.perSecond : 0.0, durable.non2xx);
            std::printf(
                "FIGURE wrk 99th percentile at %d connections (saturated): durable %.2f ms, storage off "
                "%.2f ms, nginx-light %.2f ms\n",
                connections, durable.p99ms, off.p99ms, nginx.p99ms);
        }
        {
            // Over as many connections as the peak was reached with: each has one request out at a
            // time, so fewer could not carry the rate once a flush to the disk takes a millisecond.
            // The references in turns with ours: what the machine and the client alone cost.
            const int secs = quick ? 2 : 10;
            double durable = 0, off = 0, nginx = -1;
            {
                ServerProcess s({"--db", dir.file("rate.db"), "--threads", std::to_string(threads)});
                durable = p99AtRate(s.port(), peak / 2, peakConnections, secs);
            }
            {
                ServerProcess s({"--store", "none", "--threads", std::to_string(threads)});
                off = p99AtRate(s.port(), peak / 2, peakConnections, secs);
            }
            if (!nginxPath.empty()) {
                const std::uint16_t port = freePort();
                Nginx n(nginxPath, dir.path(), port, threads);
                nginx = p99AtRate(port, peak / 2, peakConnections, secs);
            }
            std::printf(
                "FIGURE 99th percentile at half the peak (%.0f reports/s over the peak's %d connections, "
                "open "
                "loop): durable %.2f ms (goal: at most 20 ms); storage off %.2f ms, nginx-light %.2f ms\n",
                peak / 2, peakConnections, durable, off, nginx);
        }
        {
            // Memory while a long load is stored.
            ServerProcess s({"--db", dir.file("rss.db"), "--threads", std::to_string(threads)});
            const long start = rssKb(s.pid());
            const int total = quick ? 3 : std::clamp(int(double(rows) / std::max(1.0, peak * 0.8)), 10, 240);
            std::atomic<bool> done{false};
            std::vector<long> samples;
            std::thread sampler([&] {
                while (!done) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                    samples.push_back(rssKb(s.pid()));
                }
            });
            wrk(wrkPath, script, s.port(), peakConnections, total);
            done = true;
            sampler.join();
            const auto stored = rows_(dir.file("rss.db"));
            const long half = samples.empty() ? 0 : samples[samples.size() / 2];
            const long end = samples.empty() ? 0 : samples.back();
            std::printf("FIGURE resident memory over %lld stored reports: %.1f MB at start, %.1f MB halfway, "
                        "%.1f MB at the end (goal: flat)\n",
                        stored, double(start) / 1024, double(half) / 1024, double(end) / 1024);
        }
    }
    {
        std::string error;
        auto store = ts::SqliteStore::open(dir.file("many.db"), 5000, error);
        if (store)
            dashboardFigure(*store, "SQLite", rows);
        else
            std::printf("FIGURE dashboard queries on SQLite: store not opened (%s)\n", error.c_str());
    }
    if (clickhouseBinary().empty()) {
        std::printf("FIGURE dashboard queries on ClickHouse: skipped, clickhouse-server is not installed\n");
    } else {
        TempDir chDir;
        ClickHouse clickhouse(chDir.path());
        std::string error;
        auto store = ts::ClickHouseStore::open("clickhouse://127.0.0.1:" + std::to_string(clickhouse.port()) +
                                                   "/bench",
                                               chDir.file("spool"), error);
        if (store && clickhouse.up())
            dashboardFigure(*store, "ClickHouse", rows);
        else
            std::printf("FIGURE dashboard queries on ClickHouse: not started (%s)\n", error.c_str());
    }
    return 0;
}
