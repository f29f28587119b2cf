#pragma once
// The fixture of the scripted-run tests: runs the real `blockgame` headless on a script in a
// fresh folder, with the build's res/, and reads the JSON dumps it writes.

#include "board/keys.hpp"
#include "child_process.hpp"
#include "platform/base/kvstore.hpp"
#include "support/harness.hpp"
#include "support/read_file.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sstream>

namespace desktop_test {

using Env = std::map<std::string, std::optional<std::string>>;

// Writes into the store of a run's data folder that the tutorial has been completed.
inline void skipTutorial(const std::string& dataDir) {
    std::filesystem::create_directories(dataDir);
    pf::KeyValueStore(dataDir + "/store.sqlite").setBool(keys::isFinishGuide.name, true);
}

class ScriptedRun : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testing_support::makeTempDir("blockgame-run-"); }
    void TearDown() override { testing_support::removeTree(dir_); }

    std::string path(const std::string& name) const { return dir_ + "/" + name; }

    // Runs blockgame headless on `script` with the build's res/ named the way people name it.
    ChildResult run(const std::string& script, const std::vector<std::string>& extra = {},
                    const Env& env = {}) {
        std::ofstream(path("script.txt")) << script;
        std::vector<std::string> args = {"--headless", "--script",  path("script.txt"),      "--data-dir",
                                         path("data"), "--res-dir", BLOCKGAME_BUILD_RES_DIR, "--seed",
                                         "1"};
        args.insert(args.end(), extra.begin(), extra.end());
        Env quiet = env;
        quiet.emplace("BLOCKGAME_TELEMETRY_URL", "");
        return runChild(BLOCKGAME_EXE, args, quiet);
    }

    // The store of the next run says the first game's tutorial is done, so it starts a game proper.
    void skipTutorial() { desktop_test::skipTutorial(path("data")); }

    rapidjson::Document dump(const std::string& name) const {
        const std::string text = testing_support::readFile(path(name));
        rapidjson::Document doc;
        doc.Parse(text.c_str());
        EXPECT_FALSE(doc.HasParseError()) << name << " is not JSON:\n" << text;
        return doc;
    }

    std::string dir_;
};

// The first node of that name in a list of the dump ("nodes", "overlay"); null when none.
inline const rapidjson::Value* namedNode(const rapidjson::Value& list, const std::string& name) {
    for (const auto& node : list.GetArray())
        if (node["name"].GetString() == name) return &node;
    return nullptr;
}
inline const rapidjson::Value* namedNode(const rapidjson::Document& doc, const std::string& name) {
    return namedNode(doc["nodes"], name);
}

inline int countOf(const rapidjson::Value& list, const std::string& text) {
    int n = 0;
    for (const auto& v : list.GetArray())
        n += v.GetString() == text;
    return n;
}

} // namespace desktop_test
