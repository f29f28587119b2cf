// The context's reset(): what the rooms register starts afresh, the rooms above the platform
// first, then the scenes, then the base services, the last registered first within a stage.

#include "platform/base/context.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using pf::Context;

// At namespace scope so the callbacks below can append to it without capturing anything, and so it
// outlives the test that registers them.
std::vector<std::string> order;

struct Counter {
    int count = 0;
};
struct Kept {
    int resets = 0;
    // The restart callback leaves this alone, so a value that survives reset() shows the object
    // was not rebuilt.
    int uses = 0;
};
struct Made {
    // Counts constructions across all instances, which tells a rebuilt object from one merely set
    // back to 7.
    static inline int made = 0;
    Made() { ++made; }
    int value = 7;
};

TEST(Context, EachKindStartsAfreshItsOwnWay) {
    Context::value<Counter>(Context::Stage::game).count = 3;
    Kept& kept = Context::own<Kept>(Context::Stage::scenes, [](Kept& k) { ++k.resets; });
    kept.uses = 5;
    Context::remade<Made>(Context::Stage::game).value = 9;
    // Read after the first use above, so that construction is already counted and only later ones
    // show.
    const int madeBefore = Made::made;

    Context::instance().reset();
    EXPECT_EQ(Context::value<Counter>(Context::Stage::game).count, 0) << "a value is a new T{}";
    Kept& again = Context::own<Kept>(Context::Stage::scenes, [](Kept& k) { ++k.resets; });
    EXPECT_EQ(&again, &kept) << "an owned service stays where it is";
    // One reset() ran the restart once; asking for the service again does not run it.
    EXPECT_EQ(again.resets, 1);
    EXPECT_EQ(again.uses, 5) << "and starts afresh only as its restart says";
    EXPECT_EQ(Context::remade<Made>(Context::Stage::game).value, 7);
    EXPECT_EQ(Made::made, madeBefore + 1) << "a remade one is made anew on its next use";
    Context::instance().reset();
    EXPECT_EQ(Made::made, madeBefore + 1) << "and not before";
}

TEST(Context, TheRoomsAboveFirstThenTheScenesThenTheBase) {
    order.clear();
    auto& context = Context::instance();
    // Stages are interleaved on purpose: simply reversing the registrations would put "file
    // writer" second, ahead of "telemetry" and "director".
    context.onReset(Context::Stage::base, [] { order.push_back("store"); });
    context.onReset(Context::Stage::scenes, [] { order.push_back("director"); });
    context.onReset(Context::Stage::game, [] { order.push_back("telemetry"); });
    context.onReset(Context::Stage::base, [] { order.push_back("file writer"); });
    context.onReset(Context::Stage::game, [] { order.push_back("play screen"); });
    context.reset();
    EXPECT_EQ(order,
              (std::vector<std::string>{"play screen", "telemetry", "director", "file writer", "store"}));
}

} // namespace
