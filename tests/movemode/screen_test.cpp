// The move-mode screen against the classic one: its own layouts, music, keys and records, no
// rotate button, the settings refused while the board slides, and only the revive paid by an ad.

#include "board/base_scene.hpp"
#include "board/go_home.hpp"
#include "bridge/bridge.hpp"
#include "classic/game_scene.hpp"
#include "move_screen_fixture.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/files.hpp"
#include "platform/base/http.hpp"
#include "platform/scene/find_node.hpp"
#include "support/frames.hpp"
#include "support/read_file.hpp"

#include <fstream>
#include <sstream>

namespace movemode_test {
namespace {

pf::KeyValueStore& store() {
    return pf::KeyValueStore::instance();
}

bool shown(const ui::Panel& panel) {
    return panel.node && panel.node->isVisible();
}

class MoveScreenUi : public MoveScreen {
protected:
    void SetUp() override {
        BaseScene::loadingShowed() = true; // no loading-ad poll in the way
        MoveScreen::SetUp();
    }
};

TEST_F(MoveScreenUi, ItsOwnLayoutsAndMusicAndNoRotateButton) {
    EXPECT_EQ(pf::findNode(s, "MainScene_subsys") != nullptr, true);
    EXPECT_EQ(pf::findNode(s, "btn_r"), nullptr);
    EXPECT_EQ(pf::findNode(s, "btn_r_ad"), nullptr);
    ASSERT_FALSE(pf::Audio::record().music.empty());
    EXPECT_EQ(pf::Audio::record().music.back(), "res/sound/bgm2.mp3");
    ASSERT_NE(s->gameEnd().results().node, nullptr);
    EXPECT_EQ(s->gameEnd().results().node->name(), "Gameover_subsys");

    // The banner waits hidden at the top, over the board.
    pf::Node* banner = s->tutorialBanner().node;
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_EQ(banner->localZOrder(), 50);
    const auto& director = pf::Director::instance();
    EXPECT_FLOAT_EQ(banner->worldPosition().y,
                    director.visibleOrigin().y + director.visibleSize().height - 76);
    for (int r : {0, 9})
        for (int c : {0, 9})
            EXPECT_NE(s->arrow(r, c), nullptr) << "an arrow for every storage cell";
}

TEST_F(MoveScreenUi, PauseDoesNothingWhileTheBoardSlides) {
    setBoard({});
    setTray(0, 0, 0);
    dragTo(0, 1, 1);
    dragTo(1, 1, 3);
    h.advance(0.5f);
    dragTo(2, 1, 5);
    h.advance(0.2f);
    tapNamed(s, "btn_pause");
    EXPECT_FALSE(shown(s->settings().panel()));
    EXPECT_FALSE(s->paused());
    h.advance(0.6f);
    tapNamed(s, "btn_pause");
    EXPECT_TRUE(shown(s->settings().panel()));
}

// Home pressed while the settings popup is still leaving: the next visit's pause button opens it.
TEST_F(MoveScreenUi, HomeWhileTheSettingsLeaveLeavesThePauseButtonWorkingOnTheNextVisit) {
    GoHome::install([this] { h.run(pf::Scene::create()); });
    tapNamed(s, "btn_pause");
    h.advance(0.4f);
    tapNamed(s->settings().panel().node, "btn_close");
    h.advance(0.1f); // inside the 0.25 s "out"
    tapNamed(s->settings().panel().node, "btn_home");
    ASSERT_NE(h.scene(), s);

    h.run(screen_);
    s->setNoviceGuide(false);
    s->initWithLevel(1);
    h.advance(0.5f);
    tapNamed(s, "btn_pause");
    EXPECT_TRUE(shown(s->settings().panel()));
    EXPECT_TRUE(s->paused());
    GoHome::install({});
}

// The end of a move-mode game writes the move-mode keys; a record counts with the classic ones.
TEST_F(MoveScreenUi, RecordsAndGamesAreTheModesOwnTheRecordCountIsShared) {
    store().setInt("recordCoin", 500);
    store().setInt("gameLevel11", 4);
    PlaySceneTestAccess::setScore(*s, 80);
    PlaySceneTestAccess::setBestScore(*s, 60);
    s->realOver();
    EXPECT_EQ(store().getInt("recordCoinNew", -1), 80);
    EXPECT_EQ(store().getInt("gameLevel11New", -1), 2);
    EXPECT_EQ(store().getInt("breakScoreCount", -1), 1);
    EXPECT_TRUE(store().getBool("isNewGameNew", false));
    EXPECT_EQ(store().getInt("recordCoin", -1), 500);
    EXPECT_EQ(store().getInt("gameLevel11", -1), 4);
    h.advance(3.5f);
    EXPECT_TRUE(shown(s->gameEnd().results()));

    auto classic = GameScene::create();
    ASSERT_NE(classic, nullptr);
    PlaySceneTestAccess::setScore(*classic, 900);
    PlaySceneTestAccess::setBestScore(*classic, 500);
    classic->realOver();
    EXPECT_EQ(store().getInt("breakScoreCount", -1), 2);
    EXPECT_EQ(store().getInt("recordCoinNew", -1), 80);
    EXPECT_EQ(store().getInt("gameLevel11New", -1), 2);
}

// A new move-mode game number is brought level with the one last seen, but never reported: the
// level reports are the classic game's.
TEST_F(MoveScreenUi, ANewGameNumberIsKeptLevelButNotReported) {
    store().setInt("gameLevel11New", 3);
    store().setInt("curLevel11New", 2);
    pf::Log::clearRecent();
    pf::HttpClient::instance().clearSent();
    s->initWithLevel(1);
    EXPECT_EQ(store().getInt("curLevel11New", -1), 3);
    EXPECT_FALSE(testing_support::logged("levelRetention"));
    for (const std::string& url : pf::HttpClient::instance().sent())
        EXPECT_EQ(url.find("LevelRetention"), std::string::npos) << url;
}

// An ad closed with no revive pending pays for nothing here: there is no rotate refill.
TEST_F(MoveScreenUi, ARewardWithNoRevivePendingChangesNothing) {
    setTray(3, 4, 9);
    bridge::rewardedClosed(true);
    h.advance(1);
    EXPECT_EQ(dealtShapes(), (std::set<int>{3, 4, 9}));
    EXPECT_EQ(s->playState(), rules::PLAYING);
    EXPECT_EQ(s->gameEnd().pendingReward(), 0);
}

} // namespace
} // namespace movemode_test

namespace movemode_test {
namespace {

class MoveTutorialDue : public MoveScreenUi {
protected:
    MoveTutorialDue() { tutorial = true; }
};

// Many classic games, one in progress and its tutorial long done: the first move-mode game still
// runs the move-mode tutorial, and its saves never touch the classic game's file.
TEST_F(MoveTutorialDue, TheClassicGameNeitherSkipsNorSharesTheMoveModesTutorialAndSave) {
    const std::string dir = pf::Files::instance().writableDir();
    const std::string classicGame =
        R"({"blocks":[{"indexBlock":4,"preIndex":0}],"boards":[{"color":36,"row":0,"column":0}]})";
    std::ofstream(dir + "qrnblockgame.json") << classicGame;
    store().setInt("gameLevel11", 7);
    store().setBool("isFinishGuide", true);
    store().setBool("isNewGame", false);
    s->restart();
    EXPECT_TRUE(s->noviceGuide());
    EXPECT_EQ(occupancy()[1], "..######") << "the move-mode tutorial's board";

    // Past the tutorial, a move-mode game of its own, saved in its own file.
    store().setBool("isFinishGuide1New", true);
    s->restart();
    EXPECT_FALSE(s->noviceGuide());
    setBoard({});
    setTray(0, 0, 0);
    dragTo(0, 3, 3);
    h.advance(0.5f);
    EXPECT_NE(testing_support::readFile(dir + "specialqrnblockgame.json").find(R"({"color":)"),
              std::string::npos)
        << "the move-mode game is saved";
    EXPECT_EQ(testing_support::readFile(dir + "qrnblockgame.json"), classicGame);
    EXPECT_EQ(store().getInt("gameLevel11"), 7);
}

} // namespace
} // namespace movemode_test
