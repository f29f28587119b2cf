// End to end: the bot plays 20 games of the real `blockgame` headless from launch, its telemetry
// pointed at a real telemetry-server on 127.0.0.1; afterwards the dashboard shows what it did:
// one launch, the levels it reported, the ads it was shown and clicked, the ad events. What the
// game sent is read from its log, which names every address it asks for.

#include "server_process.hpp"

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef BLOCKGAME_EXE
#error "BLOCKGAME_EXE names the game"
#endif

namespace {

using namespace server_test;

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the bot to its end; its stdout and stderr into `log`. The exit status (-1: killed).
int runBot(const std::string& telemetryUrl, const std::string& dataDir, const std::string& log, int games) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        ::setenv("BLOCKGAME_TELEMETRY_URL", telemetryUrl.c_str(), 1);
        const std::string n = std::to_string(games);
        ::execl(BLOCKGAME_EXE, BLOCKGAME_EXE, "--headless", "--bot", n.c_str(), "--seed", "19", "--data-dir",
                dataDir.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    for (int i = 0; i < 6000; ++i) { // ten minutes at most
        int status;
        if (::waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

// The number after `id="NAME">` on the page.
long long pageNumber(const std::string& page, const std::string& pattern) {
    std::smatch m;
    if (!std::regex_search(page, m, std::regex(pattern + "(\\d+)<"))) return -1;
    return std::stoll(m[1]);
}

TEST(BotTelemetry, TheDashboardShowsWhatTheBotsGamesSent) {
    TempDir dir;
    ServerProcess server({"--db", dir.file("t.db")});
    ASSERT_TRUE(server.running()) << server.output();
    const std::string origin = "http://127.0.0.1:" + std::to_string(server.port());
    const std::string log = dir.file("bot.log");
    ASSERT_EQ(runBot(origin, dir.file("data"), log, 20), 0) << slurp(log).substr(0, 4000);
    const std::string text = slurp(log);
    ASSERT_NE(text.find("bot: 20 games"), std::string::npos)
        << text.substr(text.size() > 3000 ? text.size() - 3000 : 0);

    // Every address the game asked for, from its log.
    std::map<std::string, int> sent; // path (with the ad type for ads) -> count
    std::set<int> levels;
    std::map<std::string, int> events;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(origin + "/");
        if (at == std::string::npos) continue;
        const std::string target = line.substr(at + origin.size());
        const std::string path = target.substr(0, target.find('?'));
        std::smatch m;
        if (std::regex_search(target, m, std::regex("[?&]ad_type=(\\d+)")))
            ++sent[path + " " + m[1].str()];
        else
            ++sent[path];
        if (std::regex_search(target, m, std::regex("[?&]level=(\\d+)"))) levels.insert(std::stoi(m[1]));
        if (std::regex_search(target, m, std::regex("[?&]event_id=([^&]+)"))) ++events[m[1]];
    }
    EXPECT_EQ(sent["/Device.php"], 1);
    EXPECT_EQ(sent["/GameTimeLog.php"], 1);
    ASSERT_FALSE(levels.empty());
    ASSERT_GT(sent["/app/AdShow.php 1"] + sent["/app/AdShow.php 2"], 0) << "the bot saw no ad";

    // The game does not wait for answers: give the last reports time to land (a loaded machine
    // has taken well over ten seconds).
    const std::string stats = [&] {
        std::string body;
        int expected = 0;
        for (const auto& [k, v] : sent)
            expected += v;
        for (int i = 0; i < 600; ++i) {
            body = get(server.port(), "/api/stats").body;
            long long stored = 0;
            for (const auto& m :
                 {"device", "game_time", "ad_show", "ad_click", "level_retention", "event_count"})
                stored += pageNumber(body, std::string("\"") + m + "\":");
            if (stored >= expected) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return body;
    }();
    EXPECT_NE(stats.find("\"rejected\":0"), std::string::npos) << stats;

    const Response page = get(server.port(), "/dashboard");
    ASSERT_EQ(page.status, 200);
    const std::string& html = page.body;
    EXPECT_EQ(pageNumber(html, "id=\"total-launches\">"), 1);
    EXPECT_EQ(pageNumber(html, "id=\"total-new-devices\">"), 1);
    EXPECT_EQ(pageNumber(html, "data-ad-type=\"1\"><td>interstitial</td><td class=\"shown\">"),
              sent["/app/AdShow.php 1"] ? sent["/app/AdShow.php 1"] : -1);
    EXPECT_EQ(pageNumber(html, "data-ad-type=\"2\"><td>rewarded</td><td class=\"shown\">"),
              sent["/app/AdShow.php 2"] ? sent["/app/AdShow.php 2"] : -1);
    EXPECT_EQ(pageNumber(html, "id=\"total-ads-clicked\">"),
              sent["/app/AdClick.php 1"] + sent["/app/AdClick.php 2"]);
    // One device: it reached every level it reported.
    for (int level : levels)
        EXPECT_EQ(pageNumber(html, "data-level=\"" + std::to_string(level) +
                                       "\"><td>\\d+</td><td class=\"devices\">"),
                  1)
            << "level " << level;
    for (const auto& [id, count] : events)
        EXPECT_EQ(pageNumber(html, "data-event=\"" + id + "\">"), count) << id;
    std::cout << "bot: " << sent["/app/AdShow.php 1"] << " interstitials and " << sent["/app/AdShow.php 2"]
              << " rewarded ads shown, " << levels.size() << " levels reported, " << events.size()
              << " kinds of ad event\n";
}

} // namespace
