#include "platform/base/files.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform_base/temp_dir.hpp"

#include <climits>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pf::KeyValueStore;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

// Counts every matching line since the last clearRecent(), so a test must clear the log before the
// part it measures. Searching backwards from position 0 matches only at the start of a line.
int errorLines() {
    int n = 0;
    for (const auto& line : pf::Log::recent())
        n += line.rfind("ERROR: key-value store", 0) == 0;
    return n;
}

bool hasErrorLine() {
    return errorLines() > 0;
}

// Another process's connection holding the write lock (SQLite keeps the lock between two
// connections of one process as it does between processes).
class WriteLock {
public:
    // The file must already exist, since the open flags do not allow creating it. BEGIN IMMEDIATE
    // takes the write lock right away; a plain BEGIN would take none until the first write.
    explicit WriteLock(const std::string& path) {
        EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
        EXPECT_EQ(sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~WriteLock() {
        // The test may have released the lock already; the second ROLLBACK then fails outside a
        // transaction, which is harmless and ignored.
        release();
        sqlite3_close_v2(db_);
    }
    WriteLock(const WriteLock&) = delete;
    WriteLock& operator=(const WriteLock&) = delete;
    void release() { sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr); }
    // What the file holds for a key, as this connection reads it; -1 when absent.
    long long fileValue(const std::string& key) {
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db_, "SELECT value FROM kv WHERE key = ?1", -1, &q, nullptr);
        // SQLite numbers parameters from 1 but result columns from 0. Length -1 reads the key up
        // to its first NUL.
        sqlite3_bind_text(q, 1, key.c_str(), -1, SQLITE_TRANSIENT);
        const long long v = sqlite3_step(q) == SQLITE_ROW ? sqlite3_column_int64(q, 0) : -1;
        // A statement left on its row would keep a read transaction open on the file.
        sqlite3_finalize(q);
        return v;
    }

private:
    sqlite3* db_ = nullptr;
};

// Runs `body` in a forked child and returns its exit code (what the child found, as a number);
// -1 when it did not exit normally.
template <class Body> int inChild(Body body) {
    // Test assertions made in the child would not reach the parent's results, so the body reports
    // through its return value, of which only the low 8 bits survive.
    const pid_t child = fork();
    // _exit skips exit handlers, static destructors and the flushing of output buffers copied from
    // the parent, and the child never returns into the test runner.
    if (child == 0) _exit(body());
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

// An unprivileged id, used as both user and group.
constexpr uid_t NOBODY = 65534;

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::Log::setEcho(false);
        pf::Log::clearRecent();
    }
    void TearDown() override { pf::Log::setEcho(true); }

    TempDir dir;
    // Must stay below dir: members are initialised in the order they are declared. Only the name
    // is made here, not the file.
    std::string path = dir.file("store.sqlite");
};

TEST_F(KeyValueStoreTest, TypedValuesWithDefaults) {
    KeyValueStore store(path);
    EXPECT_EQ(store.getInt("gameLevel11", 1), 1);
    EXPECT_TRUE(store.getBool("isNewGame", true));
    EXPECT_FALSE(store.has("coin"));

    store.setInt("coin", 120);
    store.setInt("coin", 99999999);
    store.setInt("low", INT_MIN);
    store.setBool("isNewGame", false);
    EXPECT_EQ(store.getInt("coin", 0), 99999999);
    EXPECT_EQ(store.getInt("low", 0), INT_MIN);
    EXPECT_FALSE(store.getBool("isNewGame", true));
    EXPECT_TRUE(store.has("coin"));

    // A key read as the other type.
    store.setInt("zero", 0);
    store.setBool("yes", true);
    // Read as bool, any nonzero int is true; read as int, a bool gives 1 or 0. Each default
    // differs from the expected answer, so falling back to it would fail the check.
    EXPECT_TRUE(store.getBool("coin", false));
    EXPECT_FALSE(store.getBool("zero", true));
    EXPECT_EQ(store.getInt("yes", 7), 1);
    EXPECT_EQ(store.getInt("isNewGame", 7), 0);

    auto all = store.all();
    // coin, low, isNewGame, zero and yes: overwriting coin adds no entry, and neither did asking
    // for the missing gameLevel11.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all["coin"], KeyValueStore::Value(99999999));
    EXPECT_EQ(all["isNewGame"], KeyValueStore::Value(false));
    EXPECT_EQ(all["yes"], KeyValueStore::Value(true));
    EXPECT_FALSE(hasErrorLine());
}

TEST_F(KeyValueStoreTest, WriteIsDurableWhenTheCallReturns) {
    {
        // The block closes both stores before the fork below, because an SQLite connection must
        // not be carried into a child process.
        KeyValueStore first(path);
        first.setInt("coin", 42);
        KeyValueStore second(path); // another connection, while the first is still open
        EXPECT_EQ(second.getInt("coin", 0), 42);
    }

    // A process that dies straight after the call (no destructor, no close) loses nothing.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Never deleted on purpose: the destructor could commit something late and hide a write
        // that was not durable.
        auto* store = new KeyValueStore(path);
        store->setInt("recordCoin", 7);
        store->setBool("isFinishGuide", true);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));

    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.getInt("coin", 0), 42);
    EXPECT_EQ(reopened.getInt("recordCoin", 0), 7);
    EXPECT_TRUE(reopened.getBool("isFinishGuide", false));
}

// Rewriting a stored value never reaches SQLite: it goes through even while another connection
// holds the write lock (a real write would wait out the busy timeout and fail).
TEST_F(KeyValueStoreTest, RewritingTheStoredValueLeavesTheFileAlone) {
    KeyValueStore store(path);
    store.setInt("score", 10);
    store.setBool("isNewGame", false);

    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open_v2(path.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int i = 0; i < 7; ++i)
        store.setInt("score", 10);
    store.setBool("isNewGame", false);
    EXPECT_FALSE(hasErrorLine());
    EXPECT_EQ(store.getInt("score", 0), 10);
    // The lock has to go first, since the two writes below really reach the file.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);

    // Same number as the other type is a change; so is a new value.
    store.setInt("isNewGame", 0);
    store.setInt("score", 11);
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.getInt("score", 0), 11);
    // Value(0), not Value(false): the new type was stored along with the number.
    EXPECT_EQ(reopened.all().at("isNewGame"), KeyValueStore::Value(0));
    EXPECT_FALSE(hasErrorLine());
}

TEST_F(KeyValueStoreTest, MissingFileStartsEmpty) {
    ASSERT_FALSE(std::filesystem::exists(path));
    KeyValueStore store(path);
    EXPECT_TRUE(store.all().empty());
    EXPECT_EQ(store.getInt("refreshBtnCount", 3), 3);
    store.setInt("refreshBtnCount", 2);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_FALSE(hasErrorLine());
}

// A real store with enough keys to span several pages.
std::string realDatabaseBytes(const std::string& scratch) {
    {
        KeyValueStore store(scratch);
        for (int i = 0; i < 400; ++i)
            store.setInt("key-with-a-longish-name-" + std::to_string(i), i);
    }
    // Read after the block has closed the store, so no connection is open on the file while it is
    // copied.
    return readFile(scratch);
}

TEST_F(KeyValueStoreTest, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    std::string real = realDatabaseBytes(dir.file("scratch.sqlite"));
    // Room for at least three pages of 4096 bytes, SQLite's default size, so that the second can
    // be damaged and others remain.
    ASSERT_GT(real.size(), 3u * 4096);
    std::string damaged = real;
    // Overwrites bytes 4096 to 8191. The first page with the file header stays intact, so the file
    // still looks like a database and the damage shows only when its contents are read.
    for (std::size_t i = 4096; i < 2 * 4096; ++i)
        damaged[i] = static_cast<char>(0xA5);

    struct Case {
        const char* name;
        std::string bytes;
    };
    // The truncated case keeps 6096 bytes, one whole page and part of the second, under a header
    // written for a longer file.
    const Case cases[] = {
        {"garbage", std::string(5000, 'x')},
        {"short garbage", "not a database"},
        {"truncated database", real.substr(0, 4096 + 2000)},
        {"damaged page", damaged},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir here;
        std::string file = here.file("store.sqlite");
        writeFile(file, c.bytes);
        // Number 1 is taken, so the damaged file has to move to .corrupt-2 and leave the earlier
        // one alone.
        writeFile(file + ".corrupt-1", "an earlier one");
        pf::Log::clearRecent();

        {
            KeyValueStore store(file);
            EXPECT_TRUE(store.all().empty());
            EXPECT_EQ(store.getInt("coin", -1), -1);
            store.setInt("coin", 5);
            EXPECT_EQ(store.getInt("coin", 0), 5);
        }
        EXPECT_TRUE(hasErrorLine());
        EXPECT_EQ(readFile(file + ".corrupt-1"), "an earlier one");
        // The damaged bytes are kept exactly, so something might still be recovered from them.
        EXPECT_EQ(readFile(file + ".corrupt-2"), c.bytes);
        EXPECT_EQ(KeyValueStore(file).getInt("coin", 0), 5);
    }
}

TEST_F(KeyValueStoreTest, UnopenablePathKeepsValuesForTheSessionAndMovesNothing) {
    std::filesystem::create_directory(path); // a directory where the file should be
    {
        KeyValueStore store(path);
        store.setInt("coin", 3);
        EXPECT_EQ(store.getInt("coin", 0), 3);
    }
    EXPECT_TRUE(hasErrorLine());
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // A path that cannot be opened is not treated as corruption, so nothing is renamed.
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
}

// A pipe where the store or its log should be would hold the launch in open() for good (no writer
// ever comes, and a signal only restarts the wait): it is refused at once, and left where it is.
TEST_F(KeyValueStoreTest, APipeInTheStoresPlaceIsRefusedWithoutWaiting) {
    for (const char* suffix : {"", "-wal"}) {
        SCOPED_TRACE(std::string("a pipe at store.sqlite") + suffix);
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        ASSERT_EQ(::mkfifo((path + suffix).c_str(), 0644), 0);
        const int found = inChild([&] {
            ::alarm(10); // a wait in open() ends the child here
            pf::Log::clearRecent();
            KeyValueStore store(path);
            store.setInt("coin", 7);
            return store.getInt("coin", 0) == 7 && errorLines() == 1 ? 0 : 1;
        });
        EXPECT_EQ(found, 0) << "-1: it waited on the pipe";
        struct stat st {};
        EXPECT_EQ(::lstat((path + suffix).c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode));
    }
}

TEST_F(KeyValueStoreTest, ZeroLengthFileIsAnEmptyStore) {
    // SQLite accepts an empty file as an empty database, unlike the short garbage above, so this
    // is no error.
    writeFile(path, "");
    {
        KeyValueStore store(path);
        EXPECT_TRUE(store.all().empty());
        store.setInt("coin", 4);
    }
    EXPECT_FALSE(hasErrorLine());
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
    EXPECT_EQ(KeyValueStore(path).getInt("coin", 0), 4);
}

// The lock is held by someone else: writes return at once with the value readable, it is said
// once, and the next write after the lock is gone commits everything that waited.
TEST_F(KeyValueStoreTest, ALockedStoreKeepsChangesInMemoryUntilAWriteGetsThrough) {
    KeyValueStore store(path);
    // Committed before the lock is taken, which also gives WriteLock a file to open.
    store.setInt("recordCoin", 300);
    {
        WriteLock other(path);
        for (int i = 1; i <= 50; ++i)
            store.setInt("coin", i);
        store.setBool("musicMute", true);
        EXPECT_EQ(store.getInt("coin", 0), 50);
        EXPECT_TRUE(store.getBool("musicMute", false));
        EXPECT_EQ(errorLines(), 1) << "one line for the whole locked spell";
        // The 50 updates are readable from the store, yet none has reached the file.
        EXPECT_EQ(other.fileValue("coin"), -1);

        other.release();
        store.setInt("coin", 51);
        EXPECT_EQ(other.fileValue("coin"), 51);
        EXPECT_EQ(other.fileValue("musicMute"), 1) << "what waited went in with the next write";
    }
    // The write that got through added no line of its own.
    EXPECT_EQ(errorLines(), 1);
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.getInt("recordCoin", 0), 300);
    EXPECT_TRUE(reopened.getBool("musicMute", false));
}

TEST_F(KeyValueStoreTest, AtCloseWaitingChangesGetOneMoreTry) {
    {
        KeyValueStore store(path);
        store.setInt("recordCoin", 300);
        WriteLock other(path);
        store.setInt("coin", 9);
        other.release(); // gone before the store closes: what waited is committed then
    }
    {
        // Held by pointer so that it can be closed while the lock, declared after it, is still
        // held. As a plain local it would outlive the lock, and its last try would succeed.
        auto store = std::make_unique<KeyValueStore>(path);
        WriteLock other(path);
        store->setInt("recordCoin", 301);
        store.reset(); // closed while still locked: only that change is lost
    }
    // Only the failed setInt calls count here, one per store: the failed try at close adds no
    // further line.
    EXPECT_EQ(errorLines(), 2) << "one line for each locked spell";
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.getInt("recordCoin", 0), 300);
    EXPECT_EQ(reopened.getInt("coin", 0), 9);
}

// Tests run as root, for whom permissions do not hold: the child gives up root first.
TEST_F(KeyValueStoreTest, AStoreThatCannotBeWrittenIsStillRead) {
    struct Case {
        const char* what;
        mode_t dirMode;
    };
    // In the first case the child can create nothing beside the database, not even a journal. In
    // the second it can, but the database file itself refuses writes.
    const Case cases[] = {
        {"read-only folder", 0755},
        {"read-only file in a folder anyone may write", 01777},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir here;
        const std::string file = here.file("store.sqlite");
        {
            KeyValueStore store(file);
            store.setInt("recordCoin", 812);
            store.setBool("musicMute", true);
        }
        ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
        // Without root the test's user owns the folder and could write under either mode, so both
        // cases then use 0555.
        ASSERT_EQ(::chmod(here.path().c_str(), ::geteuid() == 0 ? c.dirMode : 0555), 0);
        const int found = inChild([&] {
            // The group goes first, because after setuid the process may no longer change it. 90
            // keeps a failed switch apart from the findings 1 to 3.
            if (::geteuid() == 0 && (::setgid(NOBODY) != 0 || ::setuid(NOBODY) != 0)) return 90;
            // The child starts with a copy of the parent's log, which would upset the count.
            pf::Log::clearRecent();
            KeyValueStore store(file);
            if (store.getInt("recordCoin", 0) != 812 || !store.getBool("musicMute", false)) return 1;
            store.setInt("recordCoin", 900);
            store.setInt("coin", 5);
            if (store.getInt("recordCoin", 0) != 900) return 2; // the session sees its own changes
            return errorLines() == 1 ? 0 : 3;
        });
        ::chmod(here.path().c_str(), 0700);
        EXPECT_EQ(found, 0);
        // Opened by the parent, it shows only what is on disk: 812 and no coin, so the session's
        // changes stayed in the child.
        KeyValueStore after(file);
        EXPECT_EQ(after.getInt("recordCoin", 0), 812);
        EXPECT_FALSE(after.has("coin"));
    }
}

// A disk that fills up: a file-size limit (writes past it fail with EFBIG once SIGXFSZ is ignored).
TEST_F(KeyValueStoreTest, AFullDiskLosesOnlyNewWrites) {
    // 0 lets no file grow at all, 4096 allows a single page and 40000 not quite ten, so writing
    // fails at different stages.
    for (long limit : {0L, 4096L, 40000L}) {
        SCOPED_TRACE(limit);
        TempDir here;
        const std::string file = here.file("store.sqlite");
        {
            KeyValueStore store(file);
            store.setInt("recordCoin", 812);
            store.setBool("musicMute", true);
        }
        const int found = inChild([&] {
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit cap{rlim_t(limit), rlim_t(limit)};
            ::setrlimit(RLIMIT_FSIZE, &cap);
            pf::Log::clearRecent();
            KeyValueStore store(file);
            if (store.getInt("recordCoin", 0) != 812 || !store.getBool("musicMute", false)) return 1;
            // The keys must outgrow even the largest limit, since exactly one error line is
            // expected in every round.
            for (int i = 0; i < 400; ++i)
                store.setInt("key-with-a-longish-name-" + std::to_string(i), i);
            if (store.getInt("key-with-a-longish-name-399", 0) != 399) return 2;
            return errorLines() == 1 ? 0 : 3;
        });
        EXPECT_EQ(found, 0);
        KeyValueStore after(file);
        // Only the older values are checked: how many of the new keys fitted depends on the limit.
        EXPECT_EQ(after.getInt("recordCoin", 0), 812);
        EXPECT_TRUE(after.getBool("musicMute", false));
    }
}

TEST_F(KeyValueStoreTest, KeysAreDataNeverSql) {
    const std::string keys[] = {
        "x'); DROP TABLE kv;--", "\"", "'", "?1", "%_", "key with spaces", "", "日本", std::string("a\0b", 3),
    };
    {
        KeyValueStore store(path);
        store.setInt("coin", 11);
        int i = 0;
        // Each key gets its own number, 1 to 9, so two keys treated as the same would show up when
        // read back.
        for (const auto& k : keys)
            store.setInt(k, ++i);
    }
    KeyValueStore store(path);
    int i = 0;
    for (const auto& k : keys)
        EXPECT_EQ(store.getInt(k, -1), ++i) << k;
    EXPECT_EQ(store.getInt("coin", 0), 11);
    EXPECT_EQ(store.getInt("a", -1), -1); // the NUL byte is part of the key, not its end
    // Nine odd keys plus coin make 10, so the table survived and no key was merged or dropped.
    EXPECT_EQ(store.all().size(), std::size(keys) + 1);
}

TEST_F(KeyValueStoreTest, SharedInstanceLivesInTheWritableDirectory) {
    // Set before the reset, so that the next instance() is built in this directory.
    pf::Files::instance().setWritableDir(dir.path());
    KeyValueStore::resetInstance();
    EXPECT_EQ(KeyValueStore::instance().path(), dir.path() + "/store.sqlite");
    KeyValueStore::instance().setBool("musicMute", true);
    // Drops the object so that the value below has to come from the file.
    KeyValueStore::resetInstance();
    EXPECT_TRUE(KeyValueStore::instance().getBool("musicMute", false));
    // Lets go of the store before the temporary directory goes away.
    KeyValueStore::resetInstance();
}

} // namespace
