// The real `blockgame`, headless, under conditions a player's machine can throw at it: signals,
// pictures that cannot be written, a data directory that is damaged, locked, read-only or full,
// and resources that are damaged or missing. The game goes on where it can and says what it lost.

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
#include <memory>
#include <rapidjson/document.h>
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

TEST_F(BadConditions, SigtermOrSigintEndsAHeadlessRunInOrder) {
    for (int sig : {SIGTERM, SIGINT}) {
        Child game(BLOCKGAME_EXE, args(longScript(), {"--scene", "classic"}),
                   {{"BLOCKGAME_TELEMETRY_URL", ""}});
        // Signalled once the play screen is up and the store is open.
        for (int i = 0; i < 2000 && !std::filesystem::exists(path("data/store.sqlite-wal")); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(std::filesystem::exists(path("data/store.sqlite-wal"))) << game.errSoFar();
        ::kill(game.pid(), sig);
        const ChildResult r = game.wait(30);
        EXPECT_EQ(r.signal, 0) << "it ended by itself, not by the signal or our kill";
        EXPECT_EQ(r.status, 128 + sig) << r.err;
        EXPECT_NE(r.err.find(sig == SIGTERM ? "stopped by SIGTERM" : "stopped by SIGINT"), std::string::npos)
            << r.err;
        // The store closed cleanly: its write-ahead log was folded back and removed.
        EXPECT_FALSE(std::filesystem::exists(path("data/store.sqlite-wal")));
    }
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
