#pragma once
// The resources as the game sees them at run time: the built res/ behind the game's search paths,
// the six sprite sheets in the frame cache, the null renderer, and the log to read problems from.

#include "platform/base/files.hpp"
#include "platform/base/log.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "shell/startup_sheets.hpp"
#include "support/harness.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace loaded {

inline const char* const SEARCH_PATHS[] = {"res", "res/csb", "res/csb2", "res/csb/widget"};
// Error lines logged since the last clear.
inline std::vector<std::string> loggedErrors() {
    std::vector<std::string> out;
    for (const std::string& line : pf::Log::recent())
        if (line.rfind("ERROR:", 0) == 0) out.push_back(line);
    return out;
}

inline std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines)
        out += "\n  " + l;
    return out;
}

class Resources : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* path : SEARCH_PATHS)
            pf::Files::instance().addSearchPath(path);
    }
    // What the loading screen does before any other screen is built.
    void loadSheets() {
        for (const StartupSheet& s : STARTUP_SHEETS)
            ASSERT_TRUE(pf::SpriteFrameCache::instance().addSheet(s.sheet, s.texture)) << s.sheet;
        pf::Log::clearRecent();
    }

    testing_support::Harness harness;
};

} // namespace loaded
