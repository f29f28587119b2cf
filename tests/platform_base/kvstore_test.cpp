#include "platform/base/files.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/log.hpp"
#include "platform_base/temp_dir.hpp"

#include <climits>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using pf::KeyValueStore;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::writeFile;

bool hasErrorLine() {
    for (const auto& line : pf::Log::recent())
        if (line.rfind("ERROR: key-value store", 0) == 0) return true;
    return false;
}

class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::Log::setEcho(false);
        pf::Log::clearRecent();
    }
    void TearDown() override { pf::Log::setEcho(true); }

    TempDir dir;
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
    EXPECT_TRUE(store.getBool("coin", false));
    EXPECT_FALSE(store.getBool("zero", true));
    EXPECT_EQ(store.getInt("yes", 7), 1);
    EXPECT_EQ(store.getInt("isNewGame", 7), 0);

    auto all = store.all();
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all["coin"], KeyValueStore::Value(99999999));
    EXPECT_EQ(all["isNewGame"], KeyValueStore::Value(false));
    EXPECT_EQ(all["yes"], KeyValueStore::Value(true));
    EXPECT_FALSE(hasErrorLine());
}

TEST_F(KeyValueStoreTest, WriteIsDurableWhenTheCallReturns) {
    {
        KeyValueStore first(path);
        first.setInt("coin", 42);
        KeyValueStore second(path); // another connection, while the first is still open
        EXPECT_EQ(second.getInt("coin", 0), 42);
    }

    // A process that dies straight after the call (no destructor, no close) loses nothing.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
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
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(other);

    // Same number as the other type is a change; so is a new value.
    store.setInt("isNewGame", 0);
    store.setInt("score", 11);
    KeyValueStore reopened(path);
    EXPECT_EQ(reopened.getInt("score", 0), 11);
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
    return readFile(scratch);
}

TEST_F(KeyValueStoreTest, CorruptFileIsMovedAsideAndAFreshStoreStarts) {
    std::string real = realDatabaseBytes(dir.file("scratch.sqlite"));
    ASSERT_GT(real.size(), 3u * 4096);
    std::string damaged = real;
    for (std::size_t i = 4096; i < 2 * 4096; ++i)
        damaged[i] = static_cast<char>(0xA5);

    struct Case {
        const char* name;
        std::string bytes;
    };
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
    EXPECT_FALSE(std::filesystem::exists(path + ".corrupt-1"));
}

TEST_F(KeyValueStoreTest, KeysAreDataNeverSql) {
    const std::string keys[] = {
        "x'); DROP TABLE kv;--", "\"", "'", "?1", "%_", "key with spaces", "", "日本", std::string("a\0b", 3),
    };
    {
        KeyValueStore store(path);
        store.setInt("coin", 11);
        int i = 0;
        for (const auto& k : keys)
            store.setInt(k, ++i);
    }
    KeyValueStore store(path);
    int i = 0;
    for (const auto& k : keys)
        EXPECT_EQ(store.getInt(k, -1), ++i) << k;
    EXPECT_EQ(store.getInt("coin", 0), 11);
    EXPECT_EQ(store.getInt("a", -1), -1); // the NUL byte is part of the key, not its end
    EXPECT_EQ(store.all().size(), std::size(keys) + 1);
}

TEST_F(KeyValueStoreTest, SharedInstanceLivesInTheWritableDirectory) {
    pf::Files::instance().setWritableDir(dir.path());
    KeyValueStore::resetInstance();
    EXPECT_EQ(KeyValueStore::instance().path(), dir.path() + "/store.sqlite");
    KeyValueStore::instance().setBool("musicMute", true);
    KeyValueStore::resetInstance();
    EXPECT_TRUE(KeyValueStore::instance().getBool("musicMute", false));
    KeyValueStore::resetInstance();
}

} // namespace
