#pragma once
// Every key the game keeps in the key-value store, in one table: its name (exactly as stored,
// suffixes and case included), type, the value read while it was never written, and which mode
// owns it. Code reads and writes keys only through these names, so a key is spelled once.
// The move mode's keys are the classic ones with "New" added.

#include "effects/sound_manager.hpp"
#include "platform/base/kvstore.hpp"

namespace keys {

enum class Mode { Shared, Classic, MoveMode };
enum class Type { Int, Bool };

template <typename T> struct Key {
    const char* name;
    T fallback; // read while the key has never been written
    Mode mode;
};
using IntKey = Key<int>;
using BoolKey = Key<bool>;

// X(identifier, "stored name", Int or Bool, default, mode). The sound manager sits below the board
// in the stack and reads its three switches before any screen exists, so their names are its own.
#define BLOCKGAME_KEYS(X)                                                                                    \
    X(openAppTimes11, "openAppTimes11", Int, 0, Shared)   /* launches, counted up to 3 */                    \
    X(isFirstOpen, "isFirstOpen", Bool, true, Shared)     /* never past the loading screen's ad start-up */  \
    X(breakScoreCount, "breakScoreCount", Int, 0, Shared) /* record-setting game overs, either mode */       \
    X(effectMute, SoundManager::EFFECT_MUTE_KEY, Bool, false, Shared)                                        \
    X(musicMute, SoundManager::MUSIC_MUTE_KEY, Bool, false, Shared)                                          \
    X(isCloseVibrate, SoundManager::VIBRATION_OFF_KEY, Bool, false, Shared)                                  \
    X(coin, "coin", Int, 0, Classic) /* the score of the unfinished game */                                  \
    X(recordCoin, "recordCoin", Int, 0, Classic)                                                             \
    X(isNewGame, "isNewGame", Bool, true, Classic) /* no unfinished game: the saved file is ignored */       \
    X(isFinishGuide, "isFinishGuide", Bool, false, Classic)                                                  \
    X(gameLevel11, "gameLevel11", Int, 1, Classic) /* number of the current game */                          \
    X(curLevel11, "curLevel11", Int, 0, Classic)   /* last game number reported */                           \
    X(reLifeCount, "reLifeCount", Int, 0, Classic)                                                           \
    X(isShowNewBest, "isShowNewBest", Bool, false, Classic)                                                  \
    X(refreshBtnCount, "refreshBtnCount", Int, 3, Classic) /* rotations left */                              \
    X(curUseCount, "curUseCount", Int, 0, Classic)                                                           \
    X(curRewardRefreshCount, "curRewardRefreshCount", Int, 0, Classic)                                       \
    X(coinNew, "coinNew", Int, 0, MoveMode)                                                                  \
    X(recordCoinNew, "recordCoinNew", Int, 0, MoveMode)                                                      \
    X(isNewGameNew, "isNewGameNew", Bool, true, MoveMode)                                                    \
    X(isFinishGuide1New, "isFinishGuide1New", Bool, false, MoveMode)                                         \
    X(gameLevel11New, "gameLevel11New", Int, 1, MoveMode)                                                    \
    X(curLevel11New, "curLevel11New", Int, 0, MoveMode)                                                      \
    X(reLifeCountNew, "reLifeCountNew", Int, 0, MoveMode)                                                    \
    X(isShowNewBestNew, "isShowNewBestNew", Bool, false, MoveMode)                                           \
    X(currentDirection, "currentDirection", Int, 0, MoveMode) /* the next shift's direction */

namespace detail {
template <Type> struct ValueOf;
template <> struct ValueOf<Type::Int> { using type = int; };
template <> struct ValueOf<Type::Bool> { using type = bool; };
} // namespace detail

#define BLOCKGAME_KEY_CONSTANT(id, name, kind, fallback, mode)                                               \
    inline constexpr Key<detail::ValueOf<Type::kind>::type> id{name, fallback, Mode::mode};
BLOCKGAME_KEYS(BLOCKGAME_KEY_CONSTANT)
#undef BLOCKGAME_KEY_CONSTANT

// The table as rows, for the state dump and the checks over every key.
struct KeyInfo {
    const char* name;
    Type type;
    int fallback; // a bool's default as 0 or 1
    Mode mode;
};
#define BLOCKGAME_KEY_ROW(id, name, kind, fallback, mode) KeyInfo{name, Type::kind, fallback, Mode::mode},
inline constexpr KeyInfo kAllKeys[] = {BLOCKGAME_KEYS(BLOCKGAME_KEY_ROW)};
#undef BLOCKGAME_KEY_ROW

// The keys both play screens have, each screen with its own.
struct ModeKeys {
    IntKey score;
    IntKey best;
    BoolKey newGame;
    BoolKey finishGuide;
    IntKey gameCount;
    IntKey reportedGame;
    IntKey revives;
    BoolKey shownNewBest;
};
inline constexpr ModeKeys kClassic{coin,        recordCoin, isNewGame,   isFinishGuide,
                                   gameLevel11, curLevel11, reLifeCount, isShowNewBest};
inline constexpr ModeKeys kMoveMode{coinNew,        recordCoinNew, isNewGameNew,   isFinishGuide1New,
                                    gameLevel11New, curLevel11New, reLifeCountNew, isShowNewBestNew};

// Typed reads and writes; the store is the game's own unless a test passes another.
inline int get(const IntKey& key, const pf::KeyValueStore& store = pf::KeyValueStore::instance()) {
    return store.getInt(key.name, key.fallback);
}
inline bool get(const BoolKey& key, const pf::KeyValueStore& store = pf::KeyValueStore::instance()) {
    return store.getBool(key.name, key.fallback);
}
inline void set(const IntKey& key, int value, pf::KeyValueStore& store = pf::KeyValueStore::instance()) {
    store.setInt(key.name, value);
}
inline void set(const BoolKey& key, bool value, pf::KeyValueStore& store = pf::KeyValueStore::instance()) {
    store.setBool(key.name, value);
}

} // namespace keys
