// The base of the play screens: the banner and ad reload on every showing, the one-time loading
// ad and its poll, and the background ad break.

#include "board/base_scene.hpp"
#include "bridge/bridge.hpp"
#include "platform/base/kvstore.hpp"
#include "support/frames.hpp"
#include "support/harness.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

class AdBreaks : public testing::Test {
protected:
    void SetUp() override { BaseScene::loadingShowed() = false; }
    void TearDown() override { BaseScene::loadingShowed() = false; }

    void answer(const std::string& query, bool value) {
        h.host().setHandler(bridge::className_adSDK, query, "()Z",
                            [value](const std::vector<pf::HostValue>&) { return pf::HostValue{value}; });
    }
    std::vector<std::string> calls(const std::vector<std::string>& only) {
        std::vector<std::string> methods;
        for (const auto& call : h.host().calls())
            for (const auto& name : only)
                if (call.method == name) methods.push_back(call.method);
        return methods;
    }
    int count(const std::string& method) { return static_cast<int>(calls({method}).size()); }
    static int dialogs(const pf::Node& screen) {
        int n = 0;
        for (const auto& child : screen.children())
            n += child->name() == "Dialog_adbreak" || child->name() == "adbreak";
        return n;
    }

    testing_support::Harness h;
    std::shared_ptr<BaseScene> first = std::make_shared<BaseScene>();
    std::shared_ptr<BaseScene> second = std::make_shared<BaseScene>();
};

TEST_F(AdBreaks, EveryShowingAsksForTheBannerThenReloadsTheAdsOnce) {
    answer("isLoadingAdReady", false);
    h.run(first);
    EXPECT_EQ(calls({"showBanner", "reloadAds"}), (std::vector<std::string>{"showBanner", "reloadAds"}));
    h.push(pf::Scene::create());
    h.director().popScene();
    h.director().applyPendingScene();
    EXPECT_EQ(calls({"showBanner", "reloadAds"}),
              (std::vector<std::string>{"showBanner", "reloadAds", "showBanner", "reloadAds"}));
}

TEST_F(AdBreaks, LoadingAdIsPolledEveryFifthOfASecondOnlyWhileShownAndTriggeredOnce) {
    answer("isLoadingAdReady", false);
    h.run(first);
    h.advance(1.0f);
    EXPECT_EQ(count("isLoadingAdReady"), 5);

    auto cover = pf::Scene::create();
    h.push(cover); // a covered play screen asks nothing
    h.advance(1.0f);
    EXPECT_EQ(count("isLoadingAdReady"), 5);
    h.director().popScene();
    h.director().applyPendingScene();

    answer("isLoadingAdReady", true);
    h.advance(0.2f);
    EXPECT_TRUE(BaseScene::loadingShowed());
    EXPECT_EQ(dialogs(*first), 1);
    h.advance(1.55f);
    EXPECT_EQ(count("showLoadingAd"), 0);
    h.advance(0.1f);
    EXPECT_EQ(count("showLoadingAd"), 1);
    EXPECT_EQ(dialogs(*first), 1); // the loading dialog stays
    const int asked = count("isLoadingAdReady");
    h.advance(1.0f);
    h.push(second); // later play screens arm no poll
    h.advance(1.0f);
    EXPECT_EQ(count("isLoadingAdReady"), asked);
    EXPECT_EQ(count("showLoadingAd"), 1);
}

// The request of the loading ad is a step of the new-user funnel on the first two launches.
TEST_F(AdBreaks, LoadingAdRequestIsFunnelStepFiveOnTheFirstTwoLaunches) {
    answer("isLoadingAdReady", true);
    for (int launches : {1, 2, 3}) {
        SCOPED_TRACE(launches);
        pf::KeyValueStore::instance().setInt("openAppTimes11", launches);
        BaseScene::loadingShowed() = false;
        pf::Log::clearRecent();
        auto screen = std::make_shared<BaseScene>();
        h.run(screen);
        h.advance(2.0f);
        ASSERT_TRUE(BaseScene::loadingShowed());
        EXPECT_EQ(testing_support::logged("newUserProcess open " + std::to_string(launches) + " step 5"),
                  launches <= 2);
    }
}

TEST_F(AdBreaks, BackgroundAdBreakShowsItsDialogThenRequestsTheAdWithoutIt) {
    h.run(first);
    BaseScene::loadingShowed() = true;
    answer("isBackgroundAdReady", false);
    const std::size_t children = first->children().size();
    first->showBackgroundAd();
    EXPECT_EQ(first->children().size(), children);
    EXPECT_FALSE(first->isScheduled("showadbackground"));

    answer("isBackgroundAdReady", true);
    first->showBackgroundAd();
    ASSERT_NE(first->getChildByName("adbreak"), nullptr);
    h.advance(1.55f);
    EXPECT_EQ(count("showBackgroundAd"), 0);
    h.advance(0.1f);
    EXPECT_EQ(first->getChildByName("adbreak"), nullptr);
    EXPECT_EQ(count("showBackgroundAd"), 1);
}

} // namespace
