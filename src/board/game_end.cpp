// The end of a game: the continue offer by rewarded ad (once per game), the revive it pays for,
// the real end with the record check, the new-record banner, the result panel with its rolling
// score, the rating invitation on the third record, the game-over ad and the board turning grey.
//
//   playing --gameOver, first loss and an ad ready--> continue popup (0.3 s later)
//   continue --watched to the end--> revive (0.5 s after the ad): playing, same game
//   continue --refused | ran out | ad closed early--> realOver
//   playing --gameOver, revived before or no ad--> realOver
//   realOver --1.7 s, or 3.2 s after a record's banner--> result panel --play again--> restart

#include "board/game_end.hpp"

#include "board/board_looks.hpp"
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
#include "platform/scene/director.hpp"
#include "platform/scene/find_node.hpp"
#include "platform/scene/label.hpp"
#include "platform/scene/layout.hpp"

#include <cstdint>
#include <utility>

namespace {

constexpr int RATING_RECORD = 3; // the record (of either mode) that invites a rating
constexpr float CONTINUE_DELAY_S = 0.3f;
constexpr float RELIFE_DELAY_S = 0.5f;
constexpr float BANNER_DELAY_S = 1.2f;
constexpr float PANEL_DELAY_S = 1.7f;
constexpr float PANEL_AFTER_RECORD_S = 3.2f;
constexpr float ROLL_START_S = 1.0f;
constexpr float RESULT_ROLL_TICK_S = 1.0f / 60; // the result panel's roll, every frame

void setText(pf::Node* root, const char* name, const std::string& text) {
    if (auto* label = dynamic_cast<pf::Label*>(pf::findNode(root, name))) label->setText(text);
}

using ui::buttonSound;
using ui::onRelease;

} // namespace

// ---- the part ----

void GameEnd::buildPopups(pf::Node* root, const std::string& resultLayout, std::function<void(bool)> answer) {
    results_ = ui::attachPanel(root, resultLayout, 0, {});
    banner_ = ui::attachPanel(root, RECORD_LAYOUT, 0, {});
    offer_ = ui::attachPanel(root, CONTINUE_LAYOUT, 0, {});
    for (const bool watchAd : {false, true})
        onRelease(offer_.node, watchAd ? "btn_n_ad" : "btn_close", [this, answer, watchAd] {
            if (!answerOffer()) return;
            buttonSound();
            if (watchAd) pendingReward_ = REWARD_REVIVE;
            answer(watchAd);
            closeOffer();
        });
}

void GameEnd::buildButtons(pf::Node* top, std::function<void()> playAgain, std::function<int()> best) {
    onRelease(results_.node, "btn_result", [this, playAgain = std::move(playAgain)] {
        if (!leaveResults()) return;
        buttonSound();
        playAgain();
    });
    onRelease(results_.node, "btn_rank", [] {
        buttonSound();
        showLeaderBoard();
    });
    onRelease(results_.node, "btn_fa", [] {
        buttonSound();
        rate();
    });
    onRelease(results_.node, "btn_share", [best = std::move(best)] {
        buttonSound();
        share(best());
    });

    rating_ = ui::attachPanel(top, RATING_LAYOUT, RATING_Z, {});
    if (auto* text = dynamic_cast<pf::Label*>(pf::findNode(rating_.node, "Text_3")))
        text->setText(bridge::takeText(getRateContent()));
    auto ratingOut = [this] {
        if (rating_.timeline) rating_.timeline->play("out", false);
    };
    onRelease(rating_.node, "btn_no_thanks", ratingOut); // these two play no sound
    onRelease(rating_.node, "btn_n_support", [ratingOut] {
        rate();
        ratingOut();
    });
    if (rating_.timeline) {
        pf::Node* rating = rating_.node;
        rating_.timeline->setAnimationEndCallback("out", [rating] { rating->setVisible(false); });
    }
}

void GameEnd::place() {
    for (ui::Panel* p : {&results_, &offer_, &rating_})
        centrePanel(*p);
    // The banner is placed as loaded; its holder is pinned to the middle, so laying it out for the
    // visible size centres it on a screen of any width.
    if (banner_.node) pf::Layout::applySize(*banner_.node, pf::Director::instance().visibleSize());
}

void GameEnd::reset(const std::string& resultLayout, std::function<void()> ranOut) {
    if (leaving_ == Leaving::Results && results_.node) results_.node->setVisible(false);
    if (leaving_ == Leaving::Offer && offer_.node) offer_.node->setVisible(false);
    leaving_ = Leaving::None;
    remakeTimeline(banner_, RECORD_LAYOUT);

    remakeTimeline(offer_, CONTINUE_LAYOUT);
    if (pf::TimelinePtr t = offer_.timeline) {
        t->setAnimationEndCallback("in", [this, ranOut = std::move(ranOut)] {
            if (!answerOffer()) return; // the countdown ran out unanswered
            ranOut();
            closeOffer();
        });
        t->setFrameEventCallback([](const std::string& event) {
            pf::Log::printf("%s", event.c_str());
            if (event == "count") SoundManager::getInstance().playEffect("res/sound/time_count.mp3");
        });
        t->setAnimationEndCallback("out", [this] {
            pf::Audio::resumeMusic();
            leaving_ = Leaving::None;
            offer_.node->setVisible(false);
        });
    }

    remakeTimeline(results_, resultLayout);
    if (results_.timeline)
        results_.timeline->setAnimationEndCallback("out", [this] {
            results_.node->setVisible(false);
            leaving_ = Leaving::None;
        });
}

void GameEnd::showResults(bool record, bool rateDue) {
    if (rateDue) showPanel(rating_);
    showPanel(results_);
    if (pf::Node* cup = pf::findNode(results_.node, "ani_bnr_cup")) cup->setVisible(record);
}

void GameEnd::writeCountdown(pf::DumpWriter& out) const {
    const pf::Timeline* countdown = offer_.timeline.get();
    if (offer_.shown() && countdown && !offerAnswered() && countdown->hasAnimation("in") &&
        countdown->endFrame() == countdown->data().animations.at("in").second) {
        out.number(float(countdown->endFrame() - countdown->currentFrame()) / countdown->fps());
    } else {
        out.null();
    }
}

bool GameEnd::answerOffer() {
    if (leaving_ == Leaving::Offer) return false;
    leaving_ = Leaving::Offer;
    return true;
}

void GameEnd::closeOffer() {
    if (offer_.timeline) offer_.timeline->play("out", false);
}

bool GameEnd::leaveResults() {
    if (leaving_ == Leaving::Results) return false;
    leaving_ = Leaving::Results;
    if (results_.timeline) results_.timeline->play("out", false);
    return true;
}

GameEnd::~GameEnd() {
    if (rewardListener_) pf::CustomEvents::instance().removeListener(rewardListener_);
}

void GameEnd::listenForRewards(std::function<void(bool)> onClosed) {
    if (rewardListener_) return;
    rewardListener_ = pf::CustomEvents::instance().addListener(
        "rewardedClosed", [onClosed = std::move(onClosed)](pf::CustomEvent& e) {
            const auto* earned = static_cast<const std::int32_t*>(e.userData);
            onClosed(earned && *earned != 0);
        });
}

int GameEnd::takeReward() {
    return std::exchange(pendingReward_, 0);
}

void GameEnd::zeroRoll() {
    rollElapsed_ = 0;
    setText(results_.node, "BitmapFontLabel_4", "0");
}

bool GameEnd::rollTick(float dt, int score) {
    rollElapsed_ += dt;
    const bool done = rollElapsed_ >= 1;
    setText(results_.node, "BitmapFontLabel_4",
            std::to_string(done ? score : static_cast<int>(static_cast<float>(score) * rollElapsed_)));
    return !done;
}

// ---- the screen's operations ----

PlayScene::~PlayScene() = default;

void PlayScene::onRewardedClosed(bool earned) {
    // What the ad paid for is settled once: a repeated callback grants nothing and ends nothing.
    const int reward = end_.takeReward();
    // The listener outlives the visit: an answer for a screen that is not showing grants nothing.
    if (!isRunning()) {
        if (reward != 0) pf::Log::write("rewardedClosed: the play screen is not showing; no reward");
        return;
    }
    if (reward == GameEnd::REWARD_REVIVE) {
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
    end_.setReviveCount(keys::get(profile_.keys.revives));
    if (end_.reviveCount() > 0 || !isRewardedReady()) {
        realOver();
        return;
    }
    scheduleOnce(
        [this] {
            pf::Audio::pauseMusic();
            showPanel(end_.offer());
        },
        CONTINUE_DELAY_S, timers::CONTINUE_OFFER);
}

void PlayScene::relife(float /*dt*/) {
    turn_.on(rules::TurnEvent::Start);
    end_.setReviveCount(end_.reviveCount() + 1);
    keys::set(profile_.keys.revives, end_.reviveCount());
    refreshCanEliminateBlocks(); // deals three different pieces that fit, and saves the game
    for (Block* preview : state_.previews())
        if (preview) preview->setVisible(false);
}

void PlayScene::realOver() {
    turn_.on(rules::TurnEvent::Stuck); // taken from any phase
    const keys::ModeKeys& k = profile_.keys;
    reloadAds();
    end_.setReviveCount(0);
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
    setText(end_.results().node, "BitmapFontLabel_4", std::to_string(score));
    setText(end_.results().node, "BitmapFontLabel_4_0", std::to_string(scores_.best()));
    setText(end_.recordBanner().node, "BitmapFontLabel_1", std::to_string(scores_.best()));
    keys::set(k.score, 0);

    if (record)
        scheduleOnce(
            [this] {
                showPanel(end_.recordBanner());
                SoundManager::getInstance().playEffect("res/sound/new_record.mp3");
            },
            BANNER_DELAY_S, timers::RECORD_BANNER);
    const float panelDelay = record ? PANEL_AFTER_RECORD_S : PANEL_DELAY_S;
    scheduleOnce(
        [this, record, rateDue] {
            end_.showResults(record, rateDue);
            startScoreRoll();
        },
        panelDelay, timers::RESULT_PANEL);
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
    panels_.setShownNewBest(false);
    keys::set(k.shownNewBest, false);
    for (Block* preview : state_.previews())
        if (preview) preview->setVisible(false);
    board_looks::grey(state_.board());
}

void PlayScene::startScoreRoll() {
    end_.zeroRoll();
    scheduleOnce(
        [this] {
            SoundManager::getInstance().playEffect("res/sound/scrollCore.mp3");
            end_.zeroRoll();
            schedule([this](float dt) { flushOverScore(dt); }, RESULT_ROLL_TICK_S, timers::RESULT_ROLL);
        },
        ROLL_START_S, timers::RESULT_ROLL_START);
}

void PlayScene::flushOverScore(float dt) {
    if (end_.rollTick(dt, scores_.score())) return;
    unschedule(timers::RESULT_ROLL);
    scores_.setScore(0);
}

void PlayScene::playAgain() {
    // A roll still to come would zero the score of the new game.
    unschedule(timers::RESULT_ROLL_START);
    unschedule(timers::RESULT_ROLL);
    scores_.setScore(0);
    keys::set(profile_.keys.score, 0);
    keys::set(profile_.keys.newGame, true);
    if (root_.timeline) root_.timeline->play("in", false);
    state_.attach(pf::findNode(this, "game_root"));
    if (pf::Node* layer = state_.layer(); layer && layer->parent())
        layer->setPosition(layer->parent()->convertToNodeSpace({0, 0}));
    resetBoosters();
    restart();
}
