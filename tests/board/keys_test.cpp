// The persistent keys: a fresh installation reads every key at its documented default, and the two
// play screens keep their records apart.

#include "board/keys.hpp"
#include "board/mode_profile.hpp"
#include "support/harness.hpp"

#include <array>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace {

// One expected row of the key table. A bool default is held as 0 or 1 in the same int as the
// counters, and the type is kept as text so that a mismatch prints readably.
struct Expected {
    const char* type;
    int fallback;
    keys::Mode mode;
};

TEST(Keys, AFreshStoreReadsEveryKeyAtItsDefault) {
    using keys::Mode;
    // This list is written out by hand instead of being built from keys::kAllKeys, so renaming a
    // key, moving it to the other mode or changing its default fails here until both places agree.
    const std::map<std::string, Expected> documented = {
        {"openAppTimes11", {"int", 0, Mode::Shared}},
        {"isFirstOpen", {"bool", 1, Mode::Shared}},
        {"breakScoreCount", {"int", 0, Mode::Shared}},
        {"effectMute", {"bool", 0, Mode::Shared}},
        {"musicMute", {"bool", 0, Mode::Shared}},
        {"isCloseVibrate", {"bool", 0, Mode::Shared}},
        {"coin", {"int", 0, Mode::Classic}},
        {"recordCoin", {"int", 0, Mode::Classic}},
        {"isNewGame", {"bool", 1, Mode::Classic}},
        {"isFinishGuide", {"bool", 0, Mode::Classic}},
        {"gameLevel11", {"int", 1, Mode::Classic}},
        {"curLevel11", {"int", 0, Mode::Classic}},
        {"reLifeCount", {"int", 0, Mode::Classic}},
        {"isShowNewBest", {"bool", 0, Mode::Classic}},
        {"refreshBtnCount", {"int", 3, Mode::Classic}},
        {"curUseCount", {"int", 0, Mode::Classic}},
        {"curRewardRefreshCount", {"int", 0, Mode::Classic}},
        {"coinNew", {"int", 0, Mode::MoveMode}},
        {"recordCoinNew", {"int", 0, Mode::MoveMode}},
        {"isNewGameNew", {"bool", 1, Mode::MoveMode}},
        {"isFinishGuide1New", {"bool", 0, Mode::MoveMode}},
        {"gameLevel11New", {"int", 1, Mode::MoveMode}},
        {"curLevel11New", {"int", 0, Mode::MoveMode}},
        {"reLifeCountNew", {"int", 0, Mode::MoveMode}},
        {"isShowNewBestNew", {"bool", 0, Mode::MoveMode}},
        {"currentDirection", {"int", 0, Mode::MoveMode}},
    };
    // The store lives in a directory made for this test, so no value written by another run can
    // hide a default.
    const std::string dir = testing_support::makeTempDir("keys-");
    {
        // The inner braces end the store's life before removeTree deletes the directory that holds
        // its file.
        pf::KeyValueStore store(dir + "/store.sqlite");
        std::map<std::string, Expected> tabled;
        for (const keys::KeyInfo& k : keys::kAllKeys) {
            const bool isInt = k.type == keys::Type::Int;
            // A name that occurs twice in kAllKeys overwrites its own entry here, so the size
            // check below counts distinct names.
            tabled[k.name] = {isInt ? "int" : "bool", k.fallback, k.mode};
            // Both branches give an int: a bool read converts to 0 or 1 and can be compared with
            // the same fallback field.
            const int read = isInt ? keys::get(keys::IntKey{k.name, k.fallback, k.mode}, store)
                                   : keys::get(keys::BoolKey{k.name, k.fallback != 0, k.mode}, store);
            // -99 is no key's default, so a tabled key that is not documented fails under its own
            // name, where at() would throw and end the loop.
            EXPECT_EQ(read, documented.count(k.name) ? documented.at(k.name).fallback : -99) << k.name;
        }
        // Equal sizes here and every documented name found below together prove that the two sets
        // of names are the same.
        ASSERT_EQ(tabled.size(), documented.size());
        for (const auto& [name, e] : documented) {
            SCOPED_TRACE(name);
            // This has to stop the test before the lookups below: operator[] would insert an empty
            // entry for a missing name.
            ASSERT_TRUE(tabled.count(name)) << "missing from the table";
            EXPECT_STREQ(tabled[name].type, e.type);
            EXPECT_EQ(tabled[name].fallback, e.fallback);
            EXPECT_EQ(tabled[name].mode, e.mode);
        }
        // The typed names read the same values.
        EXPECT_EQ(keys::get(keys::refreshBtnCount, store), 3);
        EXPECT_TRUE(keys::get(keys::isNewGameNew, store));
        // Both values differ from the defaults (4 against 1, false against true), so reading them
        // back by their literal names shows that the typed keys wrote to those names.
        keys::set(keys::gameLevel11, 4, store);
        keys::set(keys::isNewGame, false, store);
        EXPECT_EQ(store.getInt("gameLevel11"), 4);
        EXPECT_FALSE(store.getBool("isNewGame", true));
        EXPECT_EQ(keys::get(keys::gameLevel11New, store), 1) << "the move mode counts its own games";
    }
    testing_support::removeTree(dir);
}

TEST(Keys, EachPlayScreenHasItsOwnRecords) {
    const ModeProfile& c = ModeProfile::classic();
    const ModeProfile& m = ModeProfile::moveMode();
    // Lists the eight per-mode keys in one fixed order. The two expected arrays below follow the
    // same order, because the loop compares them by position.
    auto names = [](const keys::ModeKeys& k) {
        return std::array<std::string, 8>{k.score.name,       k.best.name,        k.newGame.name,
                                          k.finishGuide.name, k.gameCount.name,   k.reportedGame.name,
                                          k.revives.name,     k.shownNewBest.name};
    };
    const auto classic = names(c.keys);
    const auto moveMode = names(m.keys);
    const char* expectedClassic[] = {"coin",        "recordCoin", "isNewGame",   "isFinishGuide",
                                     "gameLevel11", "curLevel11", "reLifeCount", "isShowNewBest"};
    const char* expectedMove[] = {"coinNew",        "recordCoinNew", "isNewGameNew",   "isFinishGuide1New",
                                  "gameLevel11New", "curLevel11New", "reLifeCountNew", "isShowNewBestNew"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(classic[i], expectedClassic[i]);
        EXPECT_EQ(moveMode[i], expectedMove[i]);
    }
    EXPECT_STREQ(c.keys.gameCount.name, "gameLevel11");
    EXPECT_EQ(m.keys.gameCount.fallback, 1);
    // The modes also save to different files, so an unfinished game in one does not overwrite the
    // other's.
    EXPECT_EQ(c.savedGameFile, "qrnblockgame.json");
    EXPECT_EQ(m.savedGameFile, "specialqrnblockgame.json");
}

} // namespace
