// A first launch played through the real `blockgame` program, headless: the home screen's classic
// button, the three guided placements, the tutorial popup and its OK, then a game proper.

#include "run_fixture.hpp"

#include <gtest/gtest.h>

namespace {

using desktop_test::ChildResult;
using desktop_test::namedNode;
using desktop_test::ScriptedRun;

// Counts the tray entries that are not null; a null entry is an empty slot.
int filledSlots(const rapidjson::Value& screen) {
    int n = 0;
    for (const auto& slot : screen["tray"].GetArray())
        n += !slot.IsNull();
    return n;
}

TEST_F(ScriptedRun, FirstLaunchPlaysThroughTheTutorialIntoAGameProper) {
    // The whole script runs to its end before anything is checked. Each dump therefore freezes one
    // moment in a file of its own, and the expectations below read those files afterwards.
    const ChildResult r = run("host isLoadingAdReady false\n" // no start-up ad over the lesson
                              "wait 2\n"
                              "tapnode btn_classic\n"
                              "wait 1.2\n"
                              "dump " +
                              path("step0.json") +
                              "\n"
                              "dragpiece 1 5 3\n"
                              "wait 0.6\n"
                              "dragpiece 1 5 4\n"
                              "wait 0.6\n"
                              "dragpiece 1 5 4\n"
                              "wait 2.3\n"
                              "dump " +
                              path("popup.json") +
                              "\n"
                              "screenshot " +
                              path("popup.png") +
                              "\n"
                              "tapnode btn_n_ok\n"
                              "wait 1\n"
                              "dump " +
                              path("game.json") +
                              "\n"
                              "dragpiece 0 7 5\n"
                              "wait 1\n"
                              "dump " +
                              path("played.json") +
                              "\n"
                              "quit\n");
    // Stops here if the run failed, since the dumps may then be absent or incomplete.
    ASSERT_EQ(r.status, 0) << r.err;

    // Taken after the classic button was tapped and before the first guided drag, so the guide
    // still stands at step 0.
    const auto step0 = dump("step0.json");
    ASSERT_STREQ(step0["scene"].GetString(), "GameScene");
    EXPECT_TRUE(step0["screen"]["noviceGuide"].GetBool());
    EXPECT_EQ(step0["screen"]["guideStep"].GetInt(), 0);
    // The guided drags all name slot 1, so this checks that the lesson's first piece lies there.
    EXPECT_EQ(step0["screen"]["tray"][1].GetInt(), 2);
    EXPECT_EQ(namedNode(step0, "btn_r"), nullptr) << "hidden in the tutorial";

    const auto popup = dump("popup.json");
    // Three placements have moved the guide from step 0 to step 4, so the step number is not
    // simply the count of pieces placed.
    EXPECT_EQ(popup["screen"]["guideStep"].GetInt(), 4);
    // The tray is full although three pieces were dragged out of it during the lesson.
    EXPECT_EQ(filledSlots(popup["screen"]), 3);
    EXPECT_NE(namedNode(popup, "btn_n_ok"), nullptr);
    EXPECT_NE(namedNode(popup, "btn_r"), nullptr) << "shown after the third placement";
    EXPECT_GT(popup["screen"]["score"].GetInt(), 0);

    // The points earned in the lesson, above 0 in the popup dump, count neither as the score nor
    // as the best score once OK has been tapped.
    const auto game = dump("game.json");
    EXPECT_FALSE(game["screen"]["noviceGuide"].GetBool());
    EXPECT_EQ(game["screen"]["score"].GetInt(), 0);
    EXPECT_EQ(game["screen"]["bestScore"].GetInt(), 0);
    // The finished guide is also recorded among the stored keys, apart from the screen's own flag.
    EXPECT_TRUE(game["keys"]["isFinishGuide"].GetBool());
    EXPECT_FALSE(game["keys"]["isNewGame"].GetBool());

    // One drag from slot 0 leaves two of the three slots filled, so the tray is not refilled after
    // a single placement.
    const auto played = dump("played.json");
    EXPECT_EQ(filledSlots(played["screen"]), 2) << "a piece was placed in the game proper";
    EXPECT_GT(played["screen"]["score"].GetInt(), 0);
}

} // namespace
