// The bot plays the real `blockgame` from launch and is killed (SIGKILL) at random moments, then
// started again on the same data folder, over and over. After every kill:
// - the saved game parses whole and is the last game the run logged as saving, or the one before
//   it (a write cut short);
// - every key holds the value of its last write, or the one before when the kill may have cut that
//   write: nothing written before the last save is lost, nor any write that returned;
// - no stray temporary files pile up beside the saved game;
// and the next start resumes exactly that board and tray when the store says a game is unfinished.
// What the runs meant to keep comes from the bot's journal (a line before each save and each key
// write). BLOCKGAME_BOT_KILLS kills per mode (25 unless set; tools/killtest runs 250 a mode).

#include "board/mode_profile.hpp"
#include "board/saved_game.hpp"
#include "child_process.hpp"
#include "platform/base/kvstore.hpp"
#include "support/harness.hpp"
#include "support/read_file.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

using testing_support::readFile;

int killsPerMode() {
    const char* kills = std::getenv("BLOCKGAME_BOT_KILLS");
    return kills && std::atoi(kills) > 0 ? std::atoi(kills) : 25;
}

// One line of the journal: a save (the size and hash of its text) or a key write (key, value).
struct Event {
    bool save = false;
    std::string text, key;
};

// The whole lines of a journal; a last line the kill cut short is left out.
std::vector<Event> readJournal(const std::string& path) {
    std::vector<Event> events;
    const std::string text = readFile(path);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = text.substr(start, end - start);
        if (line.rfind("save ", 0) == 0) {
            events.push_back({true, line.substr(5), ""});
        } else if (line.rfind("key ", 0) == 0) {
            const std::size_t space = line.find(' ', 4);
            events.push_back({false, line.substr(space + 1), line.substr(4, space - 4)});
        }
    }
    return events;
}

std::string valueText(const pf::KeyValueStore::Value& v) {
    if (const bool* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    return std::to_string(std::get<int>(v));
}

// The board as the bot prints it (bits in hex) and the tray's shapes, from a saved game.
std::string visitOf(const savedgame::SavedGame& game) {
    std::uint64_t bits = 0;
    for (const savedgame::Cell& c : game.boards)
        bits |= std::uint64_t(1) << (c.row * 8 + c.column);
    int tray[3] = {-1, -1, -1};
    for (const savedgame::Piece& p : game.blocks)
        tray[p.preIndex] = p.indexBlock;
    std::ostringstream s;
    s << "board " << std::hex << bits << std::dec << " tray " << tray[0] << ' ' << tray[1] << ' ' << tray[2];
    return s.str();
}

// The first visit a run's output reports: "board <hex> tray a b c", "" when it reached none.
std::string firstVisit(const std::string& out, bool& tutorial) {
    const std::string marker = "bot: entered ";
    const std::size_t at = out.find(marker);
    if (at == std::string::npos) return "";
    const std::size_t colon = out.find(": ", at + marker.size());
    std::string line = out.substr(colon + 2, out.find('\n', colon) - colon - 2);
    tutorial = line.ends_with(" tutorial");
    if (tutorial) line.resize(line.size() - std::string(" tutorial").size());
    return line;
}

// Whether the only write of `key` so far is one a kill may have cut.
bool inFlightKey(const std::vector<Event>& events, const std::set<std::size_t>& inFlight,
                 const std::string& key) {
    for (std::size_t i = 0; i < events.size(); ++i)
        if (!events[i].save && events[i].key == key && !inFlight.count(i)) return false;
    return true;
}

class BotKill : public ::testing::TestWithParam<const char*> {};

} // namespace

TEST_P(BotKill, EveryRestartResumesTheLastSaveAndKeepsEveryKeyWrittenBeforeIt) {
    const std::string mode = GetParam();
    const ModeProfile& profile = mode == "move" ? ModeProfile::moveMode() : ModeProfile::classic();
    const std::string dir = testing_support::makeTempDir("blockgame-botkill-");
    const std::string data = dir + "/data", file = data + "/" + profile.savedGameFile;
    const unsigned testSeed = 20261224u + (mode == "move" ? 1 : 0);
    std::mt19937 random(testSeed);

    std::vector<Event> events;      // every run's journal, oldest first
    std::set<std::size_t> inFlight; // the last event of each run: the kill may have cut it
    std::string expectedVisit;      // what the next start must resume; "" when it starts afresh
    int kills = 0, resumed = 0, cutSaves = 0, afterSave = 0, afterKey = 0, saves = 0;
    const int runs = killsPerMode();
    for (int run = 0; run < runs; ++run) {
        SCOPED_TRACE(testing::Message() << mode << " run " << run << " (test seed " << testSeed << ")");
        const std::string journal = dir + "/journal" + std::to_string(run);
        // Kills land anywhere from the loading screen to deep in a game: saves, key writes,
        // shifts, popups and ads.
        const double killAfter = std::uniform_real_distribution<double>(0.2, 1.4)(random);
        const bool hadFile = fs::exists(file);
        const std::string before = hadFile ? savedgame::summary(readFile(file)) : std::string();
        desktop_test::Child child(BLOCKGAME_EXE,
                                  {"--headless", "--bot", "1000000", "--mode", mode, "--journal", journal,
                                   "--data-dir", data, "--res-dir", BLOCKGAME_BUILD_RES_DIR, "--seed",
                                   std::to_string(random())},
                                  {{"BLOCKGAME_TELEMETRY_URL", ""}, {"ASAN_OPTIONS", "detect_leaks=0"}});
        const desktop_test::ChildResult r = child.wait(killAfter);
        if (r.signal != SIGKILL && r.err.find("that mode is not available") != std::string::npos) {
            testing_support::removeTree(dir);
            GTEST_SKIP() << "this build has no " << mode << " screen";
        }
        ASSERT_EQ(r.signal, SIGKILL) << "the run ended by itself (status " << r.status << "):\n"
                                     << r.out << r.err;
        ++kills;

        // The start resumed what the last kill left.
        bool tutorial = false;
        const std::string visit = firstVisit(r.out, tutorial);
        if (!expectedVisit.empty() && !visit.empty()) {
            // A move-mode game saved during a slide has no tray yet: the resume deals it, so only
            // the board must match.
            const bool trayDealt = expectedVisit.ends_with(" tray -1 -1 -1");
            EXPECT_EQ(trayDealt ? visit.substr(0, visit.find(" tray")) : visit,
                      trayDealt ? expectedVisit.substr(0, expectedVisit.find(" tray")) : expectedVisit)
                << "the start did not resume the saved game";
            ++resumed;
        }

        const std::vector<Event> runEvents = readJournal(journal);
        if (!runEvents.empty()) (runEvents.back().save ? afterSave : afterKey)++;
        events.insert(events.end(), runEvents.begin(), runEvents.end());
        std::vector<std::size_t> saveAt;
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i].save) saveAt.push_back(i);
        int runSaves = 0;
        for (const Event& e : runEvents)
            runSaves += e.save;
        saves += runSaves;

        // The saved game: the last save or the one before it, and it parses whole.
        bool haveSave = false;
        if (!fs::exists(file)) {
            // Nothing landed yet, or this run's only save was cut short on a folder without one.
            EXPECT_TRUE(saveAt.empty() || (runSaves <= 1 && !hadFile))
                << "a game was saved but no file is there";
            if (!saveAt.empty()) ++cutSaves;
        } else {
            const std::string text = readFile(file);
            const std::string summary = savedgame::summary(text); // what the journal holds of a save
            const savedgame::ReadResult read = savedgame::fromText(text);
            EXPECT_TRUE(read.parsed) << "the saved game does not parse:\n" << text;
            EXPECT_EQ(read.dropped, 0) << text;
            ASSERT_FALSE(saveAt.empty()) << "a saved game no run logged:\n" << text;
            if (summary == events[saveAt.back()].text) {
                haveSave = true;
            } else if (saveAt.size() >= 2 && summary == events[saveAt[saveAt.size() - 2]].text) {
                haveSave = true;
                ++cutSaves;
            } else if (runSaves <= 1 && summary == before) {
                // This run's only save was cut short: the file is the one it found, which may be
                // older than the save before (the run before had its last one cut short too).
                haveSave = true;
                ++cutSaves;
            } else {
                ADD_FAILURE() << "the file holds\n"
                              << text << " (" << summary << ")\nthe last save was "
                              << events[saveAt.back()].text;
            }
        }

        // The keys: each holds its last write, or the one before when the last is the write the
        // kill may have cut (the last line of its run). This covers every key written before the
        // save on disk, and more: a write that returned is never lost.
        if (!runEvents.empty()) inFlight.insert(events.size() - 1);
        // A kill before the game made its folder (a slow start on a busy machine) leaves none.
        const bool folder = fs::exists(data);
        std::map<std::string, std::string> stored;
        if (folder) {
            pf::KeyValueStore store(data + "/store.sqlite");
            for (const auto& [key, value] : store.all())
                stored[key] = valueText(value);
        }
        std::map<std::string, std::vector<std::string>> allowed; // key -> values it may hold
        for (std::size_t i = 0; i < events.size(); ++i) {
            if (events[i].save) continue;
            auto& values = allowed[events[i].key];
            if (!inFlight.count(i)) values.clear(); // this write returned: older values are gone
            values.push_back(events[i].text);
        }
        for (const auto& [key, values] : allowed) {
            const bool kept =
                stored.count(key) && std::find(values.begin(), values.end(), stored[key]) != values.end();
            const bool cutFirstWrite =
                values.size() == 1 && inFlightKey(events, inFlight, key) && !stored.count(key);
            EXPECT_TRUE(kept || cutFirstWrite)
                << "\"" << key << "\" was last written " << values.back() << "; the store holds "
                << (stored.count(key) ? stored[key] : "nothing");
        }

        // A kill in the middle of a write leaves that process's one temporary file; the next starts
        // remove it once it is a minute old (a younger one may be another process's write).
        std::set<std::string> writers;
        int strays = 0, stale = 0;
        for (const auto& entry : folder ? fs::directory_iterator(data) : fs::directory_iterator()) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(profile.savedGameFile + ".tmp.")) continue;
            ++strays;
            writers.insert(name.substr(0, name.rfind('.'))); // "<file>.tmp.<pid>"
            const auto age = fs::file_time_type::clock::now() - fs::last_write_time(entry.path());
            stale += age > std::chrono::seconds(int(savedgame::STALE_TEMPORARY_S) + 30);
        }
        EXPECT_EQ(int(writers.size()), strays) << "more than one temporary of one process";
        EXPECT_EQ(stale, 0) << "temporary files pile up beside " << profile.savedGameFile;

        // What the next start must show: the saved game, while the store says it is unfinished.
        const std::string newGameKey = profile.keys.newGame.name;
        expectedVisit.clear();
        if (haveSave && stored.count(newGameKey) && stored[newGameKey] == "false")
            expectedVisit = visitOf(savedgame::fromText(readFile(file)).game);
    }
    std::cout << "bot kill test (" << mode << "): " << kills << " kills, " << saves << " saves logged, "
              << resumed << " starts resumed a saved game, " << cutSaves << " kills cut a save short, "
              << afterSave << " kills came right after a save began, " << afterKey
              << " right after a key write" << std::endl;
    testing_support::removeTree(dir);
}

INSTANTIATE_TEST_SUITE_P(Modes, BotKill, ::testing::Values("classic", "move"));
