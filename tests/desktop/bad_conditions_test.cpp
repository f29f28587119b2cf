// The real `blockgame`, headless, under conditions a player's machine can throw at it: signals,
// pictures that cannot be written, a data directory that is damaged, locked, read-only or full,
// and resources that are damaged or missing. The game goes on where it can and says what it lost.

#include "board/saved_game.hpp"
#include "child_process.hpp"
#include "platform/base/kvstore.hpp"
#include "run_fixture.hpp"
#include "support/harness.hpp"
#include "support/read_file.hpp"

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

using desktop_test::Child;
using desktop_test::ChildLimits;
using desktop_test::ChildResult;

class BadConditions : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing_support::makeTempDir("blockgame-bad-"); }
    void TearDown() override { testing_support::removeTree(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    std::vector<std::string> args(const std::string& script, const std::vector<std::string>& extra) {
        std::ofstream(path("script.txt")) << script;
        std::vector<std::string> a = {
            "--headless", "--script", path("script.txt"), "--data-dir", path("data"), "--seed", "1"};
        if (std::find(extra.begin(), extra.end(), "--res-dir") == extra.end())
            a.insert(a.end(), {"--res-dir", BLOCKGAME_BUILD_RES_DIR});
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    }
    ChildResult run(const std::string& script, const std::vector<std::string>& extra = {},
                    const ChildLimits& limits = {}) {
        return desktop_test::runChild(BLOCKGAME_EXE, args(script, extra), {{"BLOCKGAME_TELEMETRY_URL", ""}},
                                      limits);
    }

    std::string dir_;
};

std::string longScript() {
    std::string script;
    for (int i = 0; i < 100; ++i)
        script += "wait 3600\n";
    return script;
}

} // namespace

TEST_F(BadConditions, SigtermSigintOrSighupEndsAHeadlessRunInOrderAndSigpipeIsIgnored) {
    const std::map<int, std::string> names = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}, {SIGHUP, "SIGHUP"}};
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) {
        Child game(BLOCKGAME_EXE, args(longScript(), {"--scene", "classic"}),
                   {{"BLOCKGAME_TELEMETRY_URL", ""}});
        // Signalled once the play screen is up and the store is open.
        for (int i = 0; i < 2000 && !std::filesystem::exists(path("data/store.sqlite-wal")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(std::filesystem::exists(path("data/store.sqlite-wal"))) << game.errSoFar();
        ::kill(game.pid(), sig);
        int stoppedBy = sig;
        if (sig == SIGPIPE) { // it plays on, and the next SIGTERM ends it in order
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(game.pid(), stoppedBy = SIGTERM);
        }
        const ChildResult r = game.wait(30);
        EXPECT_EQ(r.signal, 0) << "it ended by itself, not by the signal or our kill";
        EXPECT_EQ(r.status, 128 + stoppedBy) << r.err;
        EXPECT_NE(r.err.find("stopped by " + names.at(stoppedBy)), std::string::npos) << r.err;
        // The store closed cleanly: its write-ahead log was folded back and removed.
        EXPECT_FALSE(std::filesystem::exists(path("data/store.sqlite-wal")));
    }
}

// A value that names something outside the program and is not usable stops the run before it
// starts, with status 2 and the option named, rather than a game with nothing drawn.
TEST_F(BadConditions, AResourceFolderMarksOrJournalThatCannotBeUsedIsStatusTwo) {
    namespace fs = std::filesystem;
    fs::create_directories(path("empty"));
    fs::create_directories(path("emptyres/res"));
    std::ofstream(path("a-file")) << "x";
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        desktop_test::ChildEnv env;
        const char* said;
    };
    const std::vector<std::string> bot = {"--bot", "1"};
    const Case cases[] = {
        {"res-dir: a file", {"--res-dir", path("a-file")}, {}, "--res-dir"},
        {"res-dir: no such folder", {"--res-dir", path("missing")}, {}, "--res-dir"},
        {"res-dir: an empty folder", {"--res-dir", path("empty")}, {}, "--res-dir"},
        {"res-dir: an empty res/", {"--res-dir", path("emptyres")}, {}, "--res-dir"},
        {"res-dir: /dev/null", {"--res-dir", "/dev/null"}, {}, "--res-dir"},
        {"the environment's res folder: /dev/null",
         {},
         {{"BLOCKGAME_RES_DIR", "/dev/null"}},
         "BLOCKGAME_RES_DIR"},
        {"marks: a descriptor not open", {"--marks", "250"}, {}, "--marks 250"},
        {"journal: a folder", {"--bot", "1", "--journal", path("empty")}, {}, "--journal"},
        {"journal: in no such folder",
         {"--bot", "1", "--journal", path("missing/journal.txt")},
         {},
         "--journal"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> a = {"--headless", "--data-dir", path("data")};
        if (c.extra.empty() || c.extra[0] != "--res-dir")
            a.insert(a.end(), {"--res-dir", BLOCKGAME_BUILD_RES_DIR});
        a.insert(a.end(), c.extra.begin(), c.extra.end());
        desktop_test::ChildEnv env = c.env;
        env.emplace("BLOCKGAME_TELEMETRY_URL", "");
        if (!c.env.empty()) a.erase(a.begin() + 3, a.begin() + 5); // the environment names the folder
        const ChildResult r = desktop_test::runChild(BLOCKGAME_EXE, a, env);
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_NE(r.err.find(std::string("blockgame: ") + c.said), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("no res/ folder in"), std::string::npos) << "refused before the launch\n"
                                                                      << r.err;
    }
    EXPECT_FALSE(fs::exists(path("data"))) << "nothing was started";
}

TEST_F(BadConditions, APictureOrDumpThatCannotBeWrittenIsStatusOne) {
    struct Case {
        const char* what;
        std::string script;
        std::vector<std::string> extra;
        ChildLimits limits;
    };
    const std::string noDir = path("no/such/dir/shot.png");
    const Case cases[] = {
        {"script, full device", "wait 0.1\nscreenshot /dev/full\nquit\n", {}, {}},
        {"dump, full device", "wait 0.1\ndump /dev/full\nquit\n", {}, {}},
        {"script, missing folder", "wait 0.1\nscreenshot " + noDir + "\nquit\n", {}, {}},
        {"option, full device", "wait 0.1\n", {"--screenshot", "/dev/full"}, {}},
        {"option, missing folder", "wait 0.1\n", {"--screenshot", noDir}, {}},
        // The demo screen makes a PNG of about 60 KB.
        {"option, file-size limit", "wait 0.1\n", {"--screenshot", path("big.png")}, {16384, false}},
    };
    for (const Case& c : cases) {
        const ChildResult r = run(c.script, c.extra, c.limits);
        EXPECT_EQ(r.signal, 0) << c.what;
        EXPECT_EQ(r.status, 1) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find("cannot write"), std::string::npos) << c.what << "\n" << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(path("big.png"))) << "no half picture is left";
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/full")) << "a device is written, never replaced";
    ASSERT_EQ(run("wait 0.1\n", {"--screenshot", path("ok.png")}).status, 0);
    EXPECT_GT(std::filesystem::file_size(path("ok.png")), 1000u);
}

namespace {

namespace fs = std::filesystem;

using testing_support::readFile;
using testing_support::writeFile;

// A few turns of the classic screen, then the state dump.
// `keys` more values written by the script, each its own commit.
std::string playScript(const std::string& dump, int keys = 0) {
    std::string script = "wait 0.5\ndragpiece 0 3 3\nwait 1\ndragpiece 1 6 0\nwait 1\n";
    for (int i = 0; i < keys; ++i)
        script += "key extra" + std::to_string(i) + " " + std::to_string(i) + "\n";
    return script + "dump " + dump + "\nquit\n";
}

bool sanitizerSpoke(const ChildResult& r) {
    return r.err.find("Sanitizer") != std::string::npos || r.err.find("runtime error") != std::string::npos;
}

} // namespace

// Each case damages one file of a copy of the build's res/; the classic screen still starts and
// plays, and the log names the file.
TEST_F(BadConditions, DamagedOrMissingResourcesAreLoggedAndTheGameGoesOn) {
    struct Case {
        const char* what;
        const char* file;                               // under res/
        std::function<std::string(std::string)> damage; // nullopt-like: empty result removes it
        const char* logged;
    };
    auto cut = [](std::string b) { return b.substr(0, b.size() / 2); };
    auto remove = [](std::string) { return std::string(); };
    auto outside = [](std::string b) { // the first frame's rectangle moved far outside the texture
        const auto at = b.find("\"rect\"");
        const auto open = b.find('[', at), close = b.find(']', at);
        return b.replace(open, close - open + 1, "[5000, 5000, 108, 108]");
    };
    const Case cases[] = {
        {"a picture cut short", "csb/cube.png", cut, "res/csb/cube.png: cut short"},
        {"a JPEG cut short", "image/aniad_zarovel.jpg", cut, "res/image/aniad_zarovel.jpg: cut short"},
        {"an effect layout that is not JSON", "csb/ani_score.csb", [](std::string) { return "{not json"; },
         "layout res/csb/ani_score.csb: not valid JSON"},
        {"a sheet naming a frame outside its texture", "csb/cube.plist", outside,
         "sprite sheet res/csb/cube.plist: bad frame"},
        {"a sheet that is not JSON", "csb/item.plist", [](std::string) { return "[[[[["; },
         "sprite sheet malformed: res/csb/item.plist"},
        {"the drop sound missing", "sound/blockchoose.mp3", remove, "res/sound/blockchoose.mp3: not found"},
        {"a sound cut short", "sound/restart.mp3", cut, "res/sound/restart.mp3: cut short"},
        {"the music missing", "sound/bgm1.mp3", remove, "res/sound/bgm1.mp3: not found"},
        {"the score font missing", "fonts/score.ttf", remove, "font res/fonts/score.ttf not found"},
        {"the score font not a font", "fonts/score.ttf", [](std::string) { return "not a font"; },
         "res/fonts/score.ttf"},
    };
    const fs::path built = BLOCKGAME_BUILD_RES_DIR;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path root = path("resources");
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(built, root / "res", fs::copy_options::recursive);
        const std::string damaged = c.damage(readFile(built / c.file));
        if (damaged.empty())
            fs::remove(root / "res" / c.file);
        else
            writeFile(root / "res" / c.file, damaged);
        fs::remove_all(path("data"));
        desktop_test::skipTutorial(path("data"));

        const ChildResult r =
            run(playScript(path("dump.json")), {"--scene", "classic", "--res-dir", root.string()});
        EXPECT_EQ(r.signal, 0);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(sanitizerSpoke(r)) << r.err;
        EXPECT_NE(r.err.find(c.logged), std::string::npos) << r.err;
        EXPECT_TRUE(fs::exists(path("dump.json"))) << "the script ran to its end";
        fs::remove(path("dump.json"));
    }
}

TEST_F(BadConditions, WithoutThePlayScreensLayoutTheStartFailsWithStatusOne) {
    const fs::path root = path("resources");
    fs::create_directories(root);
    fs::copy(fs::path(BLOCKGAME_BUILD_RES_DIR), root / "res", fs::copy_options::recursive);
    writeFile(root / "res/csb/MainScene.csb", "not json");
    const ChildResult r =
        run(playScript(path("dump.json")), {"--scene", "classic", "--res-dir", root.string()});
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("layout res/csb/MainScene.csb: not valid JSON"), std::string::npos) << r.err;
    EXPECT_FALSE(sanitizerSpoke(r)) << r.err;
}

namespace {

int storeLines(const std::string& err) {
    int n = 0;
    for (std::size_t at = err.find("key-value store"); at != std::string::npos;
         at = err.find("key-value store", at + 1))
        ++n;
    return n;
}

// The dump read through a named pipe: a file-size limit holds for files, not pipes, so the dump of
// a run on a full disk still comes out.
class DumpPipe {
public:
    explicit DumpPipe(std::string path) : path_(std::move(path)) {
        ::mkfifo(path_.c_str(), 0666);
        ::chmod(path_.c_str(), 0666);
        reader_ = std::thread([this] { text_ = readFile(path_); });
    }
    ~DumpPipe() { finish(); }
    DumpPipe(const DumpPipe&) = delete;
    DumpPipe& operator=(const DumpPipe&) = delete;
    const std::string& path() const { return path_; }
    // Everything the run wrote; an empty text when it never wrote its dump.
    std::string finish() {
        if (!reader_.joinable()) return text_;
        const int unblock = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK); // a run that never opened it
        if (unblock >= 0) ::close(unblock);
        reader_.join();
        ::unlink(path_.c_str());
        return text_;
    }

private:
    std::string path_, text_;
    std::thread reader_;
};

} // namespace

// The data directory in every state a player's device can leave it: the game starts, plays a
// few turns, says at most once what it could not keep, and what was stored stays stored (and is
// shown: the best score and the music setting come back in the dump).
TEST_F(BadConditions, ADamagedLockedReadOnlyOrFullDataDirectoryLosesNothingStored) {
    struct Case {
        const char* what;
        std::function<void(const std::string& data)> prepare;
        ChildLimits limits;
        bool lock;      // another connection holds the write lock for the whole run
        int lines;      // store lines in the log
        bool showsBest; // the stored best score and setting are shown
    };
    auto stored = [](const std::string& data) {
        fs::create_directories(data);
        pf::KeyValueStore store(data + "/store.sqlite");
        store.setInt("recordCoin", 812);
        store.setBool("musicMute", true);
    };
    const Case cases[] = {
        {"a healthy store", stored, {}, false, 0, true},
        {"a zero-length store",
         [](const std::string& d) { fs::create_directories(d), writeFile(d + "/store.sqlite", ""); },
         {},
         false,
         0,
         false},
        {"a corrupt store",
         [](const std::string& d) {
             fs::create_directories(d), writeFile(d + "/store.sqlite", std::string(5000, 'x'));
         },
         {},
         false,
         1,
         false},
        {"a directory in the store's place",
         [](const std::string& d) { fs::create_directories(d + "/store.sqlite"); },
         {},
         false,
         1,
         false},
        // Opened as a file, a pipe would hold the launch until a writer came, whatever signal.
        {"a pipe in the store's place",
         [](const std::string& d) {
             fs::create_directories(d), ::mkfifo((d + "/store.sqlite").c_str(), 0644);
         },
         {},
         false,
         1,
         false},
        {"a read-only data directory",
         [&](const std::string& d) { stored(d), fs::permissions(d, fs::perms(0555)); },
         {std::nullopt, true},
         false,
         1,
         true},
        // The log goes to a file too, so a little room is left for it. Below 32 KB the store
        // cannot make its shared-memory file and is read only; at 40 KB its log fills up in play.
        {"a full disk", stored, {4096, false}, false, 1, true},
        {"a disk that fills up in play", stored, {40000, false}, false, 1, true},
        {"a store another process holds locked", stored, {}, true, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string data = path("data");
        fs::remove_all(data);
        c.prepare(data);
        const std::string before =
            fs::is_regular_file(data + "/store.sqlite") ? readFile(data + "/store.sqlite") : "";
        fs::permissions(dir_, fs::perms(0755)); // "nobody" reaches the data directory and the script

        sqlite3* other = nullptr;
        if (c.lock) {
            ASSERT_EQ(
                sqlite3_open_v2((data + "/store.sqlite").c_str(), &other, SQLITE_OPEN_READWRITE, nullptr),
                SQLITE_OK);
            ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
        }
        DumpPipe dump(path("dump.pipe"));
        const ChildResult r = run(playScript(dump.path(), 20), {"--scene", "classic"}, c.limits);
        const std::string shown = dump.finish();
        if (other) {
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(other);
        }
        fs::permissions(data, fs::perms(0755));

        EXPECT_EQ(r.signal, 0) << r.err;
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(sanitizerSpoke(r)) << r.err;
        EXPECT_EQ(storeLines(r.err), c.lines) << r.err;
        rapidjson::Document doc;
        doc.Parse(shown.c_str());
        ASSERT_TRUE(doc.IsObject() && doc.HasMember("keys")) << "the script ran to its end\n" << r.err;
        if (c.showsBest) {
            const auto& keys = doc["keys"];
            EXPECT_TRUE(keys.HasMember("recordCoin") && keys["recordCoin"].GetInt() == 812);
            EXPECT_TRUE(keys.HasMember("musicMute") && keys["musicMute"].IsTrue());
            bool bestShown = false;
            for (const auto& node : doc["nodes"].GetArray())
                bestShown |= std::string_view(node["name"].GetString()) == "BitmapFontLabel_1" &&
                             node.HasMember("text") && std::string_view(node["text"].GetString()) == "812";
            EXPECT_TRUE(bestShown) << "the best score on the screen";
        }
        if (!before.empty() && c.showsBest) {
            pf::KeyValueStore after(data + "/store.sqlite");
            EXPECT_EQ(after.getInt("recordCoin", 0), 812);
            EXPECT_TRUE(after.getBool("musicMute", false));
        } else if (!before.empty()) {
            EXPECT_EQ(readFile(data + "/store.sqlite.corrupt-1"), before)
                << "the damaged file is kept aside whole";
        }
    }
}

namespace {

// The board of a dump's play screen, as its JSON text (equal texts are equal boards).
std::string boardOf(const std::string& dumpText) {
    rapidjson::Document doc;
    doc.Parse(dumpText.c_str());
    if (!doc.IsObject() || !doc.HasMember("screen") || !doc["screen"].HasMember("board")) return "";
    rapidjson::StringBuffer text;
    rapidjson::Writer<rapidjson::StringBuffer> w(text);
    doc["screen"]["board"].Accept(w);
    return text.GetString();
}

int count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// No loading ad over the first play screen: these runs play through it.
const std::string NO_LOADING_AD = "host isLoadingAdReady false\n";
const std::string GO_HOME_AND_BACK =
    "tapnode btn_pause\nwait 0.6\ntapnode btn_home\nwait 1.5\ntapnode btn_classic\nwait 1.5\n";

} // namespace

// A data folder that turned read-only after a game was saved: the game plays on, a visit home and
// back resumes the newest board (kept in memory), not the file's older one, the log says once that
// progress cannot be kept, and the files are exactly as they were.
TEST_F(BadConditions, AReadOnlyFolderKeepsTheNewestGameForTheRunAndTheFilesAsTheyWere) {
    const std::string data = path("data");
    desktop_test::skipTutorial(data);
    ASSERT_EQ(run(NO_LOADING_AD + "wait 0.5\ndragpiece 0 3 3\nwait 1\nquit\n", {"--scene", "classic"}).status,
              0);
    const std::string saved = readFile(data + "/qrnblockgame.json"), store = readFile(data + "/store.sqlite");
    ASSERT_FALSE(saved.empty());
    fs::permissions(data, fs::perms(0555));
    fs::permissions(dir_, fs::perms(0755));

    DumpPipe played(path("played.pipe")), back(path("back.pipe"));
    const ChildResult r =
        run(NO_LOADING_AD + "wait 0.5\ndragpiece 1 6 4\nwait 1\ndragpiece 2 1 6\nwait 1\ndump " +
                played.path() + "\n" + GO_HOME_AND_BACK + "dump " + back.path() + "\nquit\n",
            {"--scene", "classic"}, {std::nullopt, true});
    const std::string before = played.finish(), after = back.finish();
    fs::permissions(data, fs::perms(0755));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(sanitizerSpoke(r)) << r.err;
    ASSERT_FALSE(boardOf(before).empty()) << r.err;
    EXPECT_EQ(boardOf(after), boardOf(before)) << "the visit resumed the file's older board";
    EXPECT_EQ(count(r.err, "progress cannot be kept"), 1) << r.err;
    EXPECT_EQ(readFile(data + "/qrnblockgame.json"), saved);
    EXPECT_EQ(readFile(data + "/store.sqlite"), store);
}

// Two instances on one data folder (two windows, or a window beside a bot): the second is told and
// plays what the folder holds, but only the first writes, so the saved game is always the first
// one's, whole.
TEST_F(BadConditions, TwoInstancesOnOneFolderOnlyTheFirstWritesAndNothingKeptIsLost) {
    const std::string data = path("data");
    desktop_test::skipTutorial(data);
    std::ofstream(path("first.txt")) << NO_LOADING_AD << "wait 0.5\ndragpiece 0 3 3\nwait 1\ndump "
                                     << path("first.json") << "\n"
                                     << longScript();
    Child first(BLOCKGAME_EXE,
                {"--headless", "--script", path("first.txt"), "--data-dir", data, "--res-dir",
                 BLOCKGAME_BUILD_RES_DIR, "--seed", "1", "--scene", "classic"},
                {{"BLOCKGAME_TELEMETRY_URL", ""}});
    for (int i = 0; i < 3000 && !fs::exists(path("first.json")); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(path("first.json"))) << first.errSoFar(); // written whole, renamed into place
    const std::string firstBoard = boardOf(readFile(path("first.json")));
    // The save of that board lands on the writer's thread, maybe a little after the dump.
    const auto cellsIn = [](const std::string& board) {
        rapidjson::Document rows;
        rows.Parse(board.c_str());
        int n = 0;
        for (const auto& row : rows.GetArray())
            for (const auto& cell : row.GetArray())
                n += !cell.IsNull();
        return n;
    };
    std::string saved;
    for (int i = 0; i < 1000; ++i, std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
        saved = readFile(data + "/qrnblockgame.json");
        if (int(savedgame::fromText(saved).game.boards.size()) == cellsIn(firstBoard)) break;
    }
    ASSERT_EQ(int(savedgame::fromText(saved).game.boards.size()), cellsIn(firstBoard));

    // The second plays on from the first one's game, moves and goes home and back.
    const ChildResult second =
        run(NO_LOADING_AD + "wait 0.5\ndragpiece 1 6 4\nwait 1\ndragpiece 2 1 6\nwait 1\ndump " +
                path("second.json") + "\n" + GO_HOME_AND_BACK + "dump " + path("back.json") + "\nquit\n",
            {"--scene", "classic"});
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_NE(second.err.find("another blockgame is using the data folder"), std::string::npos) << second.err;
    const std::string played = boardOf(readFile(path("second.json")));
    EXPECT_NE(played, firstBoard) << "the second one played";
    EXPECT_EQ(boardOf(readFile(path("back.json"))), played) << "and resumed its own game from memory";
    EXPECT_EQ(readFile(data + "/qrnblockgame.json"), saved) << "the second one wrote no saved game";

    ::kill(first.pid(), SIGTERM);
    const ChildResult r = first.wait(30);
    EXPECT_EQ(r.status, 128 + SIGTERM) << r.err;
    EXPECT_EQ(r.err.find("another blockgame"), std::string::npos) << r.err;
    EXPECT_EQ(savedgame::fromText(readFile(data + "/qrnblockgame.json")).game,
              savedgame::fromText(saved).game)
        << "the first one's game, whole";
    pf::KeyValueStore store(data + "/store.sqlite");
    EXPECT_TRUE(store.getBool("isFinishGuide", false));
    EXPECT_FALSE(store.getBool("isNewGame", true));
}
