// The end of a game: the continue offer by rewarded ad (once per game), the revive it pays for,
// the real end with the record check, the new-record banner, the result panel with its rolling
// score, the rating invitation on the third record, the game-over ad and the board turning grey.
//
//   playing --gameOver, first loss and an ad ready--> continue popup (0.3 s later)
//   continue --watched to the end--> revive (0.5 s after the ad): playing, same game
//   continue --refused | ran out | ad closed early--> realOver
//   playing --gameOver, revived before or no ad--> realOver
//   realOver --1.7 s, or 3.2 s after a record's banner--> result panel --play again--> restart

#include "board/keys.hpp"
#include "board/play_scene.hpp"
#include "board/timer_keys.hpp"
#include "bridge/bridge.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/custom_events.hpp"
#include "platform/base/log.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/label.hpp"

#include <cstdint>

namespace {

constexpr int RATING_RECORD = 3; // the record (of either mode) that invites a rating
constexpr float CONTINUE_DELAY_S = 0.3f;
constexpr float RELIFE_DELAY_S = 0.5f;
constexpr float BANNER_DELAY_S = 1.2f;
constexpr float PANEL_DELAY_S = 1.7f;
constexpr float PANEL_AFTER_RECORD_S = 3.2f;
constexpr float ROLL_START_S = 1.0f;
constexpr float RESULT_ROLL_TICK_S = 1.0f / 60; // the result panel's roll, every frame
constexpr float GREY_MAX_S = 1.5f;
constexpr pf::Color3B GREY{100, 100, 100};

void setText(pf::Node* root, const char* name, const std::string& text) {
    if (auto* label = dynamic_cast<pf::Label*>(PlayScene::findNode(root, name))) label->setText(text);
}

} // namespace

PlayScene::~PlayScene() {
    if (rewardListener_) pf::CustomEvents::instance().removeListener(rewardListener_);
}

void PlayScene::listenForRewards() {
    if (rewardListener_) return;
    rewardListener_ = pf::CustomEvents::instance().addListener("rewardedClosed", [this](pf::CustomEvent& e) {
        const auto* earned = static_cast<const std::int32_t*>(e.userData);
        onRewardedClosed(earned && *earned != 0);
    });
}

void PlayScene::onRewardedClosed(bool earned) {
    // What the ad paid for is settled once: a repeated callback grants nothing and ends nothing.
    const int reward = pendingReward_;
    pendingReward_ = 0;
    // The listener outlives the visit: an answer for a screen that is not showing grants nothing.
    if (!isRunning()) {
        if (reward != 0) pf::Log::write("rewardedClosed: the play screen is not showing; no reward");
        return;
    }
    if (reward == REWARD_REVIVE) {
        if (earned)
            scheduleOnce([this] { relife(RELIFE_DELAY_S); }, RELIFE_DELAY_S, timers::REVIVE);
        else
            realOver();
        return;
    }
    grantReward(reward, earned);
}

void PlayScene::gameOver() {
    turn_.on(rules::TurnEvent::Stuck);
    reviveCount_ = keys::get(profile_.keys.revives);
    if (reviveCount_ > 0 || !isRewardedReady()) {
        realOver();
        return;
    }
    scheduleOnce(
        [this] {
            pf::Audio::pauseMusic();
            showPanel(continuePopup_);
        },
        CONTINUE_DELAY_S, timers::CONTINUE_OFFER);
}

void PlayScene::answerContinue(bool watchAd) {
    if (continueAnswered_) return;
    SoundManager::getInstance().playEffect(SoundManager::BUTTON_SOUND);
    continueAnswered_ = true;
    if (watchAd) {
        pendingReward_ = REWARD_REVIVE;
        showRewarded();
    } else {
        realOver();
    }
    if (continuePopup_.timeline) continuePopup_.timeline->play("out", false);
}

void PlayScene::relife(float /*dt*/) {
    turn_.on(rules::TurnEvent::Start);
    reviveCount_ += 1;
    keys::set(profile_.keys.revives, reviveCount_);
    refreshCanEliminateBlocks(); // deals three different pieces that fit, and saves the game
    for (Block* preview : state_.previews())
        if (preview) preview->setVisible(false);
}

void PlayScene::realOver() {
    const keys::ModeKeys& k = profile_.keys;
    reloadAds();
    reviveCount_ = 0;
    keys::set(k.revives, 0);
    keys::set(k.newGame, true);

    const int score = scores_.score();
    const bool record = score >= scores_.best();
    bool rateDue = false;
    if (record) {
        const int records = keys::get(keys::breakScoreCount) + 1;
        keys::set(keys::breakScoreCount, records);
        rateDue = records == RATING_RECORD;
        scores_.setBest(score);
        reportHighScoreToGameCenter(score);
        keys::set(k.best, score);
    }
    setText(resultPanel_.node, "BitmapFontLabel_4", std::to_string(score));
    setText(resultPanel_.node, "BitmapFontLabel_4_0", std::to_string(scores_.best()));
    setText(recordBanner_.node, "BitmapFontLabel_1", std::to_string(scores_.best()));
    keys::set(k.score, 0);

    if (record)
        scheduleOnce(
            [this] {
                showPanel(recordBanner_);
                SoundManager::getInstance().playEffect("res/sound/new_record.mp3");
            },
            BANNER_DELAY_S, timers::RECORD_BANNER);
    const float panelDelay = record ? PANEL_AFTER_RECORD_S : PANEL_DELAY_S;
    scheduleOnce([this, record, rateDue] { showResults(record, rateDue); }, panelDelay, timers::RESULT_PANEL);
    scheduleOnce(
        [rateDue] {
            if (!rateDue) showGameOverAd();
        },
        panelDelay, timers::GAME_OVER_AD);

    reportLevelFailed();
    counters_.gameCount += 1;
    keys::set(k.gameCount, counters_.gameCount);
    pf::Audio::stopMusic();
    SoundManager::getInstance().playEffect("res/sound/lose.mp3");
    turn_.on(rules::TurnEvent::Stuck);
    shownNewBest_ = false;
    keys::set(k.shownNewBest, false);
    for (Block* preview : state_.previews())
        if (preview) preview->setVisible(false);
    greyBoard();
}

void PlayScene::showResults(bool record, bool rateDue) {
    if (rateDue) showPanel(ratingPopup_);
    showPanel(resultPanel_);
    if (pf::Node* cup = findNode(resultPanel_.node, "ani_bnr_cup")) cup->setVisible(record);
    startScoreRoll();
}

void PlayScene::greyBoard() {
    for (int r = 0; r < BoardGeometry::SIZE; ++r)
        for (int c = 0; c < BoardGeometry::SIZE; ++c)
            if (UBlock* cell = state_.board()[r][c]) {
                cell->setCascadeColorEnabled(true);
                cell->runAction(pf::tintTo(pf::Random::realIn(0, GREY_MAX_S), GREY));
            }
}

void PlayScene::startScoreRoll() {
    setText(resultPanel_.node, "BitmapFontLabel_4", "0");
    scheduleOnce(
        [this] {
            SoundManager::getInstance().playEffect("res/sound/scrollCore.mp3");
            resultRollElapsed_ = 0;
            schedule([this](float dt) { flushOverScore(dt); }, RESULT_ROLL_TICK_S, timers::RESULT_ROLL);
        },
        ROLL_START_S, timers::RESULT_ROLL_START);
}

void PlayScene::flushOverScore(float dt) {
    resultRollElapsed_ += dt;
    const bool done = resultRollElapsed_ >= 1;
    if (done) unschedule(timers::RESULT_ROLL);
    setText(resultPanel_.node, "BitmapFontLabel_4",
            std::to_string(done
                               ? scores_.score()
                               : static_cast<int>(static_cast<float>(scores_.score()) * resultRollElapsed_)));
    if (done) scores_.setScore(0);
}

void PlayScene::playAgain() {
    if (resultClosing_) return;
    resultClosing_ = true;
    // A roll still to come would zero the score of the new game.
    unschedule(timers::RESULT_ROLL_START);
    unschedule(timers::RESULT_ROLL);
    SoundManager::getInstance().playEffect(SoundManager::BUTTON_SOUND);
    scores_.setScore(0);
    keys::set(profile_.keys.score, 0);
    keys::set(profile_.keys.newGame, true);
    if (resultPanel_.timeline) resultPanel_.timeline->play("out", false);
    if (rootTimeline_) rootTimeline_->play("in", false);
    state_.attach(findNode(this, "game_root"));
    if (pf::Node* layer = state_.layer(); layer && layer->parent())
        layer->setPosition(layer->parent()->convertToNodeSpace({0, 0}));
    resetBoosters();
    restart();
}
