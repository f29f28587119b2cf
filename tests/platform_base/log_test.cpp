// The log's quiet switch: fuzz runs push millions of malformed inputs through readers that each
// complain, so a quiet log must drop every kind of line before anything sees it.

#include "platform/base/log.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(Log, QuietDropsEveryLineUntilSwitchedBack) {
    std::vector<std::string> sunk;
    pf::Log::setSink([&sunk](std::string_view line) { sunk.emplace_back(line); });
    pf::Log::setEcho(false);
    pf::Log::clearRecent();

    pf::Log::setQuiet(true);
    pf::Log::write("plain");
    pf::Log::error("broken");
    pf::Log::printf("formatted %d", 3);
    EXPECT_TRUE(sunk.empty());
    EXPECT_TRUE(pf::Log::recent().empty());

    pf::Log::setQuiet(false);
    pf::Log::error("broken");
    pf::Log::printf("formatted %d", 3);
    EXPECT_EQ(sunk, (std::vector<std::string>{"ERROR: broken", "formatted 3"}));
    EXPECT_TRUE(pf::Log::contains("formatted 3"));

    pf::Log::setSink({});
    pf::Log::setEcho(true);
    pf::Log::clearRecent();
}
