#include "platform/base/files.hpp"
#include "platform_base/temp_dir.hpp"

#include <atomic>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using pf::Files;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// Sorted because directory_iterator promises no order. It also lists hidden names, so a leftover
// temporary file shows up whatever it is called.
std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Files, ResolvesRootThenSearchPathsInOrder) {
    TempDir dir;
    std::string root = dir.file("root");
    std::string outside = dir.file("elsewhere");
    // The same names exist in several places and each content says where it lies, so a read shows
    // which directory won: a.txt in the root over first, b.txt in first over elsewhere.
    writeFile(root + "/a.txt", "root a");
    writeFile(root + "/first/a.txt", "first a");
    writeFile(root + "/first/b.txt", "first b");
    writeFile(outside + "/b.txt", "elsewhere b");
    writeFile(outside + "/c.txt", "elsewhere c");
    writeFile(root + "/res/csb/cube.plist", "sheet");
    writeFile(root + "/res/csb/a..b.txt", "dots inside a name");
    writeFile(dir.file("secret.txt"), "outside the root");

    Files files;
    files.setResourceRoot(root);
    files.addSearchPath("first"); // relative: under the root
    files.addSearchPath(outside);
    files.addSearchPath("res/csb");

    EXPECT_EQ(files.read("a.txt"), "root a");
    EXPECT_EQ(files.read("b.txt"), "first b");
    EXPECT_EQ(files.read("c.txt"), "elsewhere c");
    EXPECT_EQ(files.read("cube.plist"), "sheet");
    EXPECT_EQ(files.read("res/csb/cube.plist"), "sheet");
    EXPECT_EQ(files.fullPath("cube.plist"), root + "/res/csb/cube.plist");
    EXPECT_EQ(files.read("a..b.txt"), "dots inside a name");
    EXPECT_EQ(files.read(dir.file("secret.txt")), "outside the root"); // absolute names as they are

    // Several of these point at something real, so being absent is not why they fail: res/csb is a
    // folder and ../secret.txt exists beside the root. The length 10 keeps the NUL in the last
    // name; cut there, it would become a.txt and be found.
    const std::string notFound[] = {
        "missing.txt",
        "",
        "res/csb",
        "../secret.txt",
        "first/../../secret.txt",
        "..",
        std::string("a.txt\0.png", 10),
    };
    for (const auto& name : notFound) {
        EXPECT_EQ(files.read(name), std::nullopt) << name;
        EXPECT_FALSE(files.exists(name)) << name;
        EXPECT_EQ(files.fullPath(name), "") << name;
    }

    // b.txt lies only in search paths, never directly in the root.
    files.clearSearchPaths();
    EXPECT_FALSE(files.exists("b.txt"));
}

TEST(Files, WritableDirIsCreatedAndEndsWithSlash) {
    TempDir dir;
    Files files;
    // Neither data nor blockgame exists yet, so the parent has to be created as well.
    files.setWritableDir(dir.file("data/blockgame"));
    EXPECT_EQ(files.writableDir(), dir.file("data/blockgame/"));
    EXPECT_TRUE(fs::is_directory(dir.file("data/blockgame")));
}

// Files the player names or the game saved are plain paths: relative to the working directory,
// ".." allowed, untouched by the resource root. The writable dir is kept absolute for the same reason.
TEST(Files, PlainPathsAndARelativeWritableDirIgnoreTheResourceRoot) {
    TempDir dir;
    writeFile(dir.file("s.txt"), "script");
    writeFile(dir.file("root/s.txt"), "resource");
    fs::create_directories(dir.file("work"));
    const fs::path before = fs::current_path();
    // work holds no s.txt, its parent holds "script" and the root holds "resource", so each result
    // below tells which base a path was resolved against.
    fs::current_path(dir.file("work"));

    Files files;
    files.setResourceRoot(dir.file("root"));
    files.setWritableDir("rel/data");
    const std::string writable = files.writableDir();
    const auto fromWork = Files::readPath("../s.txt");
    const auto missing = Files::readPath("s.txt");
    const auto folder = Files::readPath("..");
    fs::current_path(before);

    EXPECT_EQ(writable, dir.file("work/rel/data/"));
    EXPECT_TRUE(fs::is_directory(dir.file("work/rel/data")));
    EXPECT_EQ(fromWork, "script");
    EXPECT_EQ(missing, std::nullopt); // not the resource root's s.txt
    EXPECT_EQ(folder, std::nullopt);
    EXPECT_EQ(Files::readPath(std::string("s.txt\0x", 7)), std::nullopt);
}

TEST(Files, WriteAtomicallyReplacesTheWholeFileAndLeavesNoTemp) {
    TempDir dir;
    std::string path = dir.file("qrnblockgame.json");
    ASSERT_TRUE(Files::writeAtomically(path, "a much longer first version"));
    ::chmod(path.c_str(), 0640);
    // Nine bytes replace a longer text: a leftover tail or a stop at the NUL would both show.
    ASSERT_TRUE(Files::writeAtomically(path, std::string("new\0bytes", 9)));
    EXPECT_EQ(readFile(path), std::string("new\0bytes", 9));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"qrnblockgame.json"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mode was changed between the two writes, so the replacement has to take it over from the
    // old file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    EXPECT_TRUE(Files::removeFile(path));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(Files::removeFile(path)); // nothing left there is success too
}

// Two writers of one file (two threads here; two processes on one folder the same): each write has
// a temporary of its own, so every write lands whole and a reader never sees a half-written file.
TEST(Files, TwoWritersOfOneFileEachLandWholeAndAReaderSeesOnlyWholeFiles) {
    TempDir dir;
    const std::string path = dir.file("qrnblockgame.json");
    const std::string texts[2] = {std::string(200000, 'a'), std::string(150000, 'b')};
    ASSERT_TRUE(Files::writeAtomically(path, texts[0]));
    constexpr int WRITES = 300;
    std::atomic<int> failed{0}, torn{0}, writing{2};
    std::vector<std::thread> writers;
    for (const std::string& text : texts)
        writers.emplace_back([&, text] {
            for (int i = 0; i < WRITES; ++i)
                failed += !Files::writeAtomically(path, text);
            --writing;
        });
    while (writing > 0) {
        const std::optional<std::string> seen = Files::readPath(path);
        torn += !seen || (*seen != texts[0] && *seen != texts[1]);
    }
    for (std::thread& t : writers)
        t.join();
    EXPECT_EQ(failed, 0) << "a write lost its temporary to the other writer";
    EXPECT_EQ(torn, 0) << "a half-written file was renamed into place";
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"qrnblockgame.json"}) << "no temporary left";
    EXPECT_NE(Files::temporaryPath(path), Files::temporaryPath(path));
    EXPECT_TRUE(Files::temporaryPath(path).starts_with(path + ".tmp." + std::to_string(::getpid()) + "."));
}

// What killed writers left: another process's temporary goes once it is a minute old, a younger one
// may be a write in progress; other files are left alone.
TEST(Files, StaleTemporariesOfOtherWritersGoOnlyWhenOld) {
    TempDir dir;
    const std::string path = dir.file("save.json");
    const auto age = [](const std::string& file, int seconds) {
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::seconds(seconds));
    };
    const std::vector<std::pair<std::string, int>> files = {
        {"save.json.tmp", 120},
        {"save.json.tmp.4242.7", 61},
        {"save.json.tmp.4242.8", 30},
        {"save.json.tmpfile", 120},
        {"other.json.tmp.1.1", 120},
        {"save.json", 120},
        {"save.json.tmp." + std::to_string(::getpid()) + ".99", 120}, // ours: its write removes it
    };
    for (const auto& [name, seconds] : files) {
        writeFile(dir.file(name), "x");
        age(dir.file(name), seconds);
    }
    EXPECT_EQ(Files::removeStaleTemporaries(path, 60), 2);
    std::vector<std::string> left = {"other.json.tmp.1.1", "save.json", "save.json.tmp.4242.8",
                                     "save.json.tmp." + std::to_string(::getpid()) + ".99",
                                     "save.json.tmpfile"};
    std::sort(left.begin(), left.end());
    EXPECT_EQ(entries(dir.path()), left);
}

TEST(Files, FailedWriteReturnsFalseAndKeepsTheOldFile) {
    TempDir dir;
    std::string old = dir.file("save.json");
    writeFile(old, "old content");
    fs::create_directory(dir.file("a-directory"));

    const std::string targets[] = {
        dir.file("a-directory"),        // the path is a directory
        dir.file("no-such-dir/x.json"), // the folder is missing
        dir.file("save.json/x.json"),   // the folder is a file
        dir.file("a-directory/"),       // names a folder, not a file
        std::string("x\0y", 3),
    };
    for (const auto& target : targets) {
        EXPECT_FALSE(Files::writeAtomically(target, "new content")) << target;
    }
    EXPECT_TRUE(fs::is_directory(dir.file("a-directory")));
    EXPECT_TRUE(fs::is_empty(dir.file("a-directory")));

    // A write that fails halfway (file size limit: applies to root too) leaves the old file.
    rlimit saved{};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process; ignored, it lets the write fail with an error instead.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops; lowering the hard one could not be undone without privilege.
    small.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // Kept for later, because the limit also covers whatever the test program itself writes to a
    // file.
    bool written = Files::writeAtomically(old, "longer than four bytes");
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);

    EXPECT_EQ(readFile(old), "old content");
    EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"a-directory", "save.json"}));
}

// A phone's resources sit in its application package, where no file system path reaches: names
// resolve and read through the source installed, and a file on disk does not stand in for them.
TEST(Files, ResourcesResolveAndReadThroughTheInstalledSource) {
    TempDir dir;
    writeFile(dir.file("res/disk.txt"), "on disk only");
    const std::string root = dir.path() + "/";
    const std::map<std::string, std::string> package = {{root + "res/a.txt", "packaged a"},
                                                        {root + "res/csb/cube.plist", "sheet"},
                                                        {root + "res/cut.txt", ""}};

    Files files;
    files.setResourceRoot(dir.path());
    files.addSearchPath("res/csb");
    files.setResourceSource({[&](const std::string& path) { return package.count(path) > 0; },
                             [&](const std::string& path) -> std::optional<std::string> {
                                 if (path == root + "res/cut.txt") return std::nullopt; // failed part way
                                 const auto it = package.find(path);
                                 return it == package.end() ? std::nullopt : std::optional(it->second);
                             }});
    EXPECT_EQ(files.read("res/a.txt"), "packaged a");
    EXPECT_EQ(files.read("cube.plist"), "sheet");
    EXPECT_EQ(files.fullPath("cube.plist"), root + "res/csb/cube.plist");
    EXPECT_EQ(files.readResource(root + "res/a.txt"), "packaged a");
    EXPECT_FALSE(files.exists("res/disk.txt"));
    EXPECT_TRUE(files.exists("res/cut.txt"));
    EXPECT_EQ(files.read("res/cut.txt"), std::nullopt);
    EXPECT_EQ(files.read("../res/a.txt"), std::nullopt); // the same refusals as on disk

    files.setResourceSource({}); // back to the file system
    EXPECT_EQ(files.read("res/disk.txt"), "on disk only");
    EXPECT_EQ(files.read("res/a.txt"), std::nullopt);
}

} // namespace
