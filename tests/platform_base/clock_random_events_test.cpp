#include "platform/base/clock.hpp"
#include "platform/base/custom_events.hpp"
#include "platform/base/random.hpp"

#include <gtest/gtest.h>
#include <set>

namespace {

using pf::Clock;
using pf::CustomEvent;
using pf::CustomEvents;
using pf::Random;

TEST(Clock, ManualTimeMovesOnlyByAdvanceAndFloorsFractions) {
    Clock::setManual(1'700'000'000);
    EXPECT_TRUE(Clock::isManual());
    // Sixty game frames make exactly one second, however the fractions add up.
    for (int frame = 0; frame < 59; ++frame)
        Clock::advance(1.0 / 60);
    EXPECT_EQ(Clock::now(), 1'700'000'000);
    Clock::advance(1.0 / 60);
    EXPECT_EQ(Clock::now(), 1'700'000'001);
    Clock::advance(0.5);
    EXPECT_EQ(Clock::now(), 1'700'000'001);
    Clock::advance(0.5);
    EXPECT_EQ(Clock::now(), 1'700'000'002);
    Clock::advance(10.76);
    EXPECT_EQ(Clock::now(), 1'700'000'012);
    Clock::useSystem();
    EXPECT_FALSE(Clock::isManual());
}

TEST(Random, SeedReproducesTheSequence) {
    auto draw = [] {
        std::vector<double> out;
        for (int i = 0; i < 50; ++i) {
            out.push_back(Random::intIn(0, 1000));
            out.push_back(Random::unit());
        }
        return out;
    };
    Random::seed(2024);
    auto first = draw();
    Random::seed(2024);
    EXPECT_EQ(draw(), first);
    Random::seed(2025);
    EXPECT_NE(draw(), first);
}

TEST(Random, RangesIncludeBothEnds) {
    Random::seed(7);
    std::set<int> coin, die;
    for (int i = 0; i < 200; ++i)
        coin.insert(Random::intIn(0, 1));
    for (int i = 0; i < 500; ++i)
        die.insert(Random::intIn(-3, 3));
    EXPECT_EQ(coin, (std::set<int>{0, 1}));
    EXPECT_EQ(die, (std::set<int>{-3, -2, -1, 0, 1, 2, 3}));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(Random::intIn(5, 5), 5);
    for (int i = 0; i < 20; ++i) {
        int reversed = Random::intIn(2, 1); // a caller's slip still lands in the range
        EXPECT_TRUE(reversed == 1 || reversed == 2) << reversed;
    }
    for (int i = 0; i < 1000; ++i) {
        double u = Random::unit();
        ASSERT_GE(u, 0.0);
        ASSERT_LT(u, 1.0);
    }
}

TEST(CustomEvents, DeliveryIsSynchronousToEveryListenerOfTheName) {
    CustomEvents events;
    std::vector<std::string> heard;
    events.addListener("rewardedClosed", [&](CustomEvent& e) {
        heard.push_back("a" + std::to_string(*static_cast<int*>(e.userData)));
    });
    events.addListener("other", [&](CustomEvent&) { heard.push_back("other"); });
    events.addListener("rewardedClosed", [&](CustomEvent& e) {
        heard.push_back("b" + std::to_string(*static_cast<int*>(e.userData)));
    });

    int earned = 1;
    events.dispatch("rewardedClosed", &earned);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1"}));
    EXPECT_EQ(events.listenerCount("rewardedClosed"), 2u);
}

TEST(CustomEvents, ListenersMayChangeTheListWhileBeingCalled) {
    CustomEvents events;
    std::vector<std::string> heard;
    CustomEvents::Id self = 0, later = 0;
    self = events.addListener("e", [&](CustomEvent&) {
        heard.push_back("self");
        events.removeListener(self);
        events.removeListener(later);
        // Enough new listeners to move the list in memory while it is being walked.
        for (int i = 0; i < 64; ++i)
            events.addListener("e", [&](CustomEvent&) { heard.push_back("new"); });
    });
    later = events.addListener("e", [&](CustomEvent&) { heard.push_back("later"); });

    events.dispatch("e");
    EXPECT_EQ(heard, std::vector<std::string>{"self"});
    heard.clear();
    events.dispatch("e");
    EXPECT_EQ(heard.size(), 64u);

    events.addListener("e", [&](CustomEvent&) { events.removeAll(); });
    events.dispatch("e");
    EXPECT_EQ(events.listenerCount("e"), 0u);
}

} // namespace
