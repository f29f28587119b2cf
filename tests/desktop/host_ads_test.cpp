// The desktop host's ads as a player meets them, in scripted runs of the real game: the rewarded
// ad's countdown and its reward, the interstitials' close button, the banner strip.

#include "run_fixture.hpp"

#include <SDL_image.h>
#include <gtest/gtest.h>

namespace {

using desktop_test::ChildResult;
using desktop_test::countOf;
using desktop_test::namedNode;
using desktop_test::ScriptedRun;

// Copies the JSON strings out so that one EXPECT_EQ compares the whole list: a missing, repeated
// or reordered entry fails the test, and the failure prints both lists. Every element must be a
// string, as GetString requires.
std::vector<std::string> strings(const rapidjson::Value& list) {
    std::vector<std::string> out;
    for (const auto& v : list.GetArray())
        out.emplace_back(v.GetString());
    return out;
}

using HostAds = ScriptedRun;

// The whole script runs in the child process first; the checks then read what it left behind: its
// output, two dumps and a screenshot. start.json is dumped with no wait after the ad is asked for,
// so it still shows the full 3 s, and one.json comes 1 s later.
TEST_F(HostAds, RewardedAdCountsDownOverThePlayScreenAndTakesItsTouches) {
    skipTutorial();
    const ChildResult r = run("wait 0.5\n"
                              "hostcall showRewarded\n"
                              "dump " +
                                  path("start.json") +
                                  "\n"
                                  "wait 1\n"
                                  "dragpiece 0 4 4\n" // under the ad: nothing to pick up
                                  "dump " +
                                  path("one.json") +
                                  "\n"
                                  "screenshot " +
                                  path("rewarded.png") + "\n",
                              {"--scene", "classic"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The refused drag is only reported on standard output. The run carries on and still exits
    // with 0, so the status alone would not show that the ad took the touch.
    EXPECT_NE(r.out.find("dragpiece 0: no piece to drag"), std::string::npos) << r.out;

    const auto start = dump("start.json");
    const auto* countdown = namedNode(start["overlay"], "ad_countdown");
    // The next line dereferences the pointer, so a missing node has to end the test here.
    ASSERT_NE(countdown, nullptr);
    EXPECT_STREQ((*countdown)["text"].GetString(), "Reward in 3 s");
    EXPECT_NE(namedNode(start["overlay"], "ad_close"), nullptr);
    EXPECT_STREQ(start["host"]["ad"]["kind"].GetString(), "rewarded");

    const auto one = dump("one.json");
    countdown = namedNode(one["overlay"], "ad_countdown");
    ASSERT_NE(countdown, nullptr);
    EXPECT_STREQ((*countdown)["text"].GetString(), "Reward in 2 s");
    // 3 s less the 1 s waited. The tolerance of 0.02 s is a little more than one frame of about
    // 0.017 s.
    EXPECT_NEAR(one["host"]["ad"]["secondsLeft"].GetDouble(), 2.0, 0.02);
    // Only the showing has been reported after 1 s; a close or a reward this early would add an
    // entry.
    EXPECT_EQ(strings(one["host"]["callbacks"]), std::vector<std::string>{"rewardedShowedToJni"});
    EXPECT_FALSE(one["screen"]["tray"][0].IsNull()) << "a piece was placed through the ad";

    // The card is drawn over the board: a near-white pixel where only the board was.
    SDL_Surface* raw = IMG_Load(path("rewarded.png").c_str());
    ASSERT_NE(raw, nullptr) << IMG_GetError();
    // In RGBA32 a pixel is four bytes in the order R, G, B, A on any machine, whatever format the
    // image loaded as. The offset and the three channel checks below rely on that.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(raw);
    ASSERT_NE(shot, nullptr);
    // Row 1750 - 600 = 1150 from the top, column 140, which is byte 560 of that row. Rows are
    // stepped by the pitch because a surface may pad them beyond width * 4.
    const auto* card = static_cast<const Uint8*>(shot->pixels) + (1750 - 600) * shot->pitch + 140 * 4;
    EXPECT_GT(card[0], 230);
    EXPECT_GT(card[1], 230);
    EXPECT_GT(card[2], 230);
    SDL_FreeSurface(shot);
}

// One way for the rewarded ad to go, and what must be seen afterwards. A row whose ad is still up
// may list only the showing callback, since the test takes more than one callback to mean that the
// ad is over.
struct AdEnding {
    const char* name;
    const char* script; // after the ad was asked for at 0.5 s
    std::vector<std::string> callbacks;
    const char* gameLog; // what the game's side of the bridge logged, or ""
};

TEST_F(HostAds, RewardedAdRewardsOnlyWhenWatchedToTheEnd) {
    const std::string shown = "rewardedShowedToJni";
    const AdEnding cases[] = {
        {"one frame short of 3 s", "wait 2.983\n", {shown}, ""},
        {"watched for 3 s", "wait 3\n", {shown, "rewardedClosed 1"}, "rewardedClosed 1"},
        {"closed at 2.9 s",
         "wait 2.9\ntapnode ad_close\nwait 1\n",
         {shown, "rewardedClosed 0"},
         "rewardedClosed 0"},
        // A click on the ad is reported once and does not end it.
        {"clicked twice, then watched",
         "wait 1\ntapnode ad_card\ntapnode ad_card\nwait 2\n",
         {shown, "rewardedClickedToJni", "rewardedClosed 1"},
         "rewardedClosed 1"},
        // A click is a touch that began and ended on the card: a drag from the tray (under the dim)
        // that ends on the card is none, nor one that leaves the card.
        {"a drag from the tray onto the card, then watched",
         "wait 1\ndrag 200 300 492 875 0.3\nwait 2\n",
         {shown, "rewardedClosed 1"},
         "rewardedClosed 1"},
        {"a drag from the card off it, then watched",
         "wait 1\ndrag 492 875 200 300 0.3\nwait 2\n",
         {shown, "rewardedClosed 1"},
         "rewardedClosed 1"},
        // The host's callback from a script closes the ad: no second reward when its time runs out.
        {"closed by the script's callback",
         "wait 1\ncallback rewardedClosed 1\nwait 3\n",
         {shown, "rewardedClosed 1"},
         "rewardedClosed 1"},
    };
    for (const AdEnding& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult r = run(std::string("wait 0.5\nhostcall showRewarded\n") + c.script + "dump " +
                                  path("dump.json") + "\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto doc = dump("dump.json");
        EXPECT_EQ(strings(doc["host"]["callbacks"]), c.callbacks);
        const bool over = c.callbacks.size() > 1;
        EXPECT_EQ(doc["host"]["ad"].IsNull(), over);
        EXPECT_EQ(namedNode(doc["overlay"], "ad_overlay") == nullptr, over);
        if (*c.gameLog) {
            EXPECT_NE(r.err.find(c.gameLog), std::string::npos) << r.err;
        }
    }
}

TEST_F(HostAds, InterstitialsCloseByTheirButtonOrAfterFiveSeconds) {
    const std::vector<std::string> shown = {"interstitialShowedToJni"};
    const std::vector<std::string> closed = {"interstitialShowedToJni", "interstitialClosed"};
    struct Case {
        const char* call;
        const char* script;
        std::vector<std::string> callbacks;
    };
    // All three kinds must answer to the close button. The timed end is tried on one of them, from
    // both sides: at 4.983 s, a frame early, it is still up, and at 5 s it has closed by itself.
    const Case cases[] = {
        {"showGameOverAd", "wait 1\ntapnode ad_close\n", closed},
        {"showBackgroundAd", "wait 1\ntapnode ad_close\n", closed},
        {"showLoadingAd", "wait 1\ntapnode ad_close\n", closed},
        {"showGameOverAd", "wait 4.983\n", shown},
        {"showGameOverAd", "wait 5\n", closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " then " + c.script);
        const ChildResult r =
            run(std::string("hostcall ") + c.call + "\n" + c.script + "dump " + path("dump.json") + "\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto doc = dump("dump.json");
        EXPECT_EQ(strings(doc["host"]["callbacks"]), c.callbacks);
        // The close button must be gone exactly when the closing was reported: `closed` has two
        // entries, `shown` one.
        EXPECT_EQ(namedNode(doc["overlay"], "ad_close") == nullptr, c.callbacks.size() > 1);
    }
    // Not ready: no overlay and no callback.
    const ChildResult r =
        run("host isGameOverAdReady false\nhostcall showGameOverAd\ndump " + path("dump.json") + "\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto doc = dump("dump.json");
    EXPECT_TRUE(doc["host"]["callbacks"].Empty());
    EXPECT_TRUE(doc["overlay"].Empty());
}

// One run dumped at four moments. covered.json follows the ad request with no wait, so the banner
// has to go at once; the 3 s wait is the ad's full length, so after.json must find the banner back
// without another showBanner.
TEST_F(HostAds, BannerShowsAlongTheBottomAndHidesUnderAFullScreenAd) {
    const ChildResult r = run("wait 0.2\n"
                              "dump " +
                                  path("before.json") +
                                  "\n"
                                  "hostcall showBanner\n"
                                  "hostcall showBanner\n" // repeated calls are expected: one strip
                                  "dump " +
                                  path("shown.json") +
                                  "\n"
                                  "hostcall showRewarded\n"
                                  "dump " +
                                  path("covered.json") +
                                  "\n"
                                  "wait 3\n"
                                  "dump " +
                                  path("after.json") + "\n",
                              {"--scene", "classic"});
    ASSERT_EQ(r.status, 0) << r.err;
    struct Moment {
        const char* file;
        bool banner;
    };
    // The play screen asks for the banner when it is shown.
    for (const Moment& m : {Moment{"before.json", true}, Moment{"shown.json", true},
                            Moment{"covered.json", false}, Moment{"after.json", true}}) {
        SCOPED_TRACE(m.file);
        const auto doc = dump(m.file);
        EXPECT_EQ(doc["host"]["banner"].GetBool(), m.banner);
        // Counted rather than looked up by name, because a lookup would not tell one strip from
        // two after the repeated showBanner calls.
        int banners = 0;
        for (const auto& node : doc["overlay"].GetArray())
            banners += std::string(node["name"].GetString()) == "ad_banner";
        EXPECT_EQ(banners, m.banner ? 1 : 0);
    }
    // Read again because the loop's documents are gone by now.
    const auto shown = dump("shown.json");
    const auto* banner = namedNode(shown["overlay"], "ad_banner");
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ((*banner)["position"][0].GetDouble(), 0);
    EXPECT_EQ((*banner)["position"][1].GetDouble(), 0);
}

// The first start prepares the ads without a loading ad, so the first play screen (the first
// game's tutorial) is not covered by one; from the second start on the loading ad comes as before.
TEST_F(HostAds, TheFirstStartHasNoLoadingAdForTheWholeRun) {
    struct Launch {
        const char* name;
        bool loadingAd;
    };
    for (const Launch& launch : {Launch{"first start", false}, Launch{"second start", true}}) {
        SCOPED_TRACE(launch.name);
        const ChildResult r = run("wait 2\n"
                                  "tapnode btn_classic\n"
                                  "wait 5\n" // the 1.6 s dialog and the ad would have come by now
                                  "hostcall showLoadingAd\n"
                                  "dump " +
                                  path("dump.json") + "\n");
        ASSERT_EQ(r.status, 0) << r.err;
        const auto doc = dump("dump.json");
        EXPECT_STREQ(doc["scene"].GetString(), "GameScene");
        EXPECT_EQ(countOf(doc["host"]["adsShown"], "loading"), launch.loadingAd ? 1 : 0);
        EXPECT_EQ(doc["host"]["answers"]["isLoadingAdReady"].GetBool(), launch.loadingAd);
    }
}

} // namespace
