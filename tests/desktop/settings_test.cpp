// Where the desktop program looks for its resources and saves.

#include "desktop/options.hpp"
#include "support/harness.hpp"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using desktop::EnvLookup;
using desktop::Options;

// The map moves into the returned function, so the pointers it hands out stay valid only while
// that function object lives. An unset name gives null, as getenv does.
EnvLookup environment(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> const char* {
        auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

TEST(DesktopSettings, ResDirMayNameResItselfOrTheFolderHoldingIt) {
    const std::string top = testing_support::makeTempDir("blockgame-res-");
    std::filesystem::create_directories(top + "/res/fonts");
    const std::string root = top + "/";
    // Five spellings of one place, each tried as the flag and then as the environment variable.
    // All must come out as the folder above res with one closing slash.
    for (const std::string& given : {top + "/res", top + "/res/", top, top + "/", top + "/./res"}) {
        Options o;
        o.resDir = given;
        EXPECT_EQ(desktop::resolveResourceRoot(o, environment({}), ""), root) << given;
        EXPECT_EQ(desktop::resolveResourceRoot({}, environment({{"BLOCKGAME_RES_DIR", given}}), ""), root)
            << given;
    }
    // A folder that happens to be called res but holds its own res/ is the root itself.
    std::filesystem::create_directories(top + "/res/res");
    // The same spelling as the first one in the loop now gives a different root: with res/res
    // present, top/res is kept instead of being shortened to top.
    Options nested;
    nested.resDir = top + "/res";
    EXPECT_EQ(desktop::resolveResourceRoot(nested, environment({}), ""), top + "/res/");
    testing_support::removeTree(top);
}

TEST(DesktopSettings, FlagBeatsEnvironmentBeatsDefault) {
    Options flagged;
    flagged.dataDir = "/from/flag";
    // All three variables are set at first and the later lookups drop the strongest one each time,
    // so every step shows which source is next in line.
    const auto env =
        environment({{"BLOCKGAME_DATA_DIR", "/from/env"}, {"XDG_DATA_HOME", "/xdg"}, {"HOME", "/h"}});
    EXPECT_EQ(desktop::resolveDataDir(flagged, env), "/from/flag/");
    EXPECT_EQ(desktop::resolveDataDir({}, env), "/from/env/");
    // The flag and the game's own variable name the folder itself, while the shared XDG and home
    // locations get a blockgame subfolder.
    EXPECT_EQ(desktop::resolveDataDir({}, environment({{"XDG_DATA_HOME", "/xdg"}, {"HOME", "/h"}})),
              "/xdg/blockgame/");
    EXPECT_EQ(desktop::resolveDataDir({}, environment({{"HOME", "/h"}})), "/h/.local/share/blockgame/");
}

} // namespace
