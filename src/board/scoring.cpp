// Clearing and scoring: complete lines are marked, scored and cleared; the panels, the new-best
// popup and the rolling score counter.

#include "board/rules/scoring.hpp"

#include "board/play_scene.hpp"
#include "board/timer_keys.hpp"
#include "effects/shake_action.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/label.hpp"

#include <cmath>

namespace {

constexpr const char* STREAK_SOUND = "res/sound/streak_1.mp3";
constexpr const char* PRAISE_PICTURES[] = {"pan_soc_txt_good.png", "pan_soc_txt_great.png",
                                           "pan_soc_txt_excellent.png", "pan_soc_txt_unbelievable.png",
                                           "pan_soc_txt_amazing.png"};

// "+33", "x2". Appended rather than concatenated: GCC 12 warns falsely on "x" + to_string at -O3.
std::string withSign(char sign, int value) {
    std::string text(1, sign);
    text += std::to_string(value);
    return text;
}

void setText(pf::Node* label, const std::string& text) {
    if (auto* l = dynamic_cast<pf::Label*>(label)) l->setText(text);
}

} // namespace

void PlayScene::check() {
    const rules::Lines lines = rules::completeLines(boardBits());
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c)
            if (UBlock* cell = state_.cell(r, c); cell && (lines.cells & rules::cellBit(r, c))) cell->mark();

    checkAndAddCoin(0);

    int cleared = 0;
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c) {
            const UBlock* seen = state_.cell(r, c);
            if (!seen || !seen->marked) continue;
            state_.takeCell(r, c)->eliminate(pf::Random::realIn(0, tunables::CLEAR_SPREAD_S));
            ++cleared;
        }
    if (cleared > 0)
        SoundManager::getInstance().playVibrantion();
    else
        checkPreBlock();
}

void PlayScene::checkAndAddCoin(int extra) {
    const int lines = extra + rules::completeLines(boardBits()).count();
    if (lines < 1) {
        score_ = rules::scoreTurn(score_, combo_, pendingScore_, 0).score;
        combo_ = 0;
        // Stored as it changes, so a game ended this very frame keeps the piece's points.
        if (!noviceGuide_) keys::set(profile_.keys.score, score_);
        startCounterRoll();
    } else {
        lastLineCount_ = lines;
        addCoinByCount(lines);
        combo_ += 1;
    }

    if (score_ >= bestScore_) {
        bestScore_ = score_;
        keys::set(profile_.keys.best, bestScore_);
    }
    if (!noviceGuide_ && score_ >= bestScore_ && gameCount_ >= 2 && !shownNewBest_) showNewBest();
}

void PlayScene::addCoinByCount(int lines) {
    rollElapsed_ = 0;
    rollStart_ = score_; // the counter rolls up from the old score
    const rules::TurnScore turn = rules::scoreTurn(score_, combo_, pendingScore_, lines);
    combo_ = turn.comboShown;
    score_ = turn.score;
    if (!noviceGuide_) keys::set(profile_.keys.score, score_);

    const std::string points = withSign('+', turn.points);
    // A drop's panel takes the place of one an earlier drop left rising: one drop's words at a time.
    if (turn.panel != rules::TurnPanel::None)
        for (Panel* earlier : {&comboPanel_, &scorePanel_, &praisePanel_})
            if (earlier->node) earlier->node->setVisible(false);
    switch (turn.panel) {
    case rules::TurnPanel::Combo:
        setText(findNode(comboPanel_.node, "BitmapFontLabel_1"), withSign('x', turn.comboShown));
        setText(findNode(comboPanel_.node, "BitmapFontLabel_2"), points);
        centrePanel(comboPanel_);
        showPanel(comboPanel_);
        break;
    case rules::TurnPanel::Score:
        setText(findNode(scorePanel_.node, "lb_score"), points);
        centrePanel(scorePanel_);
        showPanel(scorePanel_);
        break;
    case rules::TurnPanel::Praise:
        if (auto* word = dynamic_cast<pf::Sprite*>(findNode(praisePanel_.node, "pan_soc_txt_good")))
            word->setSpriteFrame(PRAISE_PICTURES[rules::praiseIndex(lines)]);
        setText(findNode(praisePanel_.node, "BitmapFontLabel"), points);
        centrePanel(praisePanel_);
        showPanel(praisePanel_);
        break;
    case rules::TurnPanel::None:
        break;
    }
    SoundManager::getInstance().playEffect(STREAK_SOUND);
    if (turn.shake) shakeScreen();

    scheduleOnce([this] { startCounterRoll(); }, tunables::ROLL_DELAY_S, timers::ROLL_START);
}

void PlayScene::shakeScreen() {
    // A new shake replaces a running one; the stop puts the screen back before it starts, so two
    // shakes close together cannot leave the screen displaced.
    stopActionByTag(SHAKE_TAG);
    auto shake = ShakeAction::create(tunables::SHAKE_S, tunables::SHAKE_STRENGTH_PX);
    shake->setTag(SHAKE_TAG);
    runAction(shake);
}

void PlayScene::startCounterRoll() {
    unschedule(timers::ROLL);
    schedule([this](float dt) { dueCoinText(dt); }, tunables::ROLL_TICK_S, timers::ROLL);
}

void PlayScene::dueCoinText(float dt) {
    if (!noviceGuide_) keys::set(profile_.keys.score, score_);
    if (rollElapsed_ > tunables::ROLL_S) {
        unschedule(timers::ROLL);
        showScoreLabels(score_, bestScore_);
        rollStart_ = score_;
        return;
    }
    rollElapsed_ += dt;
    const int shown =
        static_cast<int>(std::trunc(rollElapsed_ / tunables::ROLL_S * (score_ - rollStart_) + rollStart_));
    setText(scoreLabel_, std::to_string(shown));
    if (score_ >= bestScore_) setText(bestLabel_, std::to_string(shown));
}

void PlayScene::showScoreLabels(int shown, int best) {
    setText(scoreLabel_, std::to_string(shown));
    setText(bestLabel_, std::to_string(best));
}

void PlayScene::showNewBest() {
    if (newBestPanel_.node) {
        centrePanel(newBestPanel_);
        newBestPanel_.node->setScale(1);
        SoundManager::getInstance().playEffect("res/sound/highscore.mp3");
        showPanel(newBestPanel_);
    }
    shownNewBest_ = true;
    keys::set(profile_.keys.shownNewBest, true);

    scheduleOnce(
        [this] {
            if (newBestPanel_.node && nodeS_) {
                const pf::Vec2 s = nodeS_->worldPosition();
                const pf::Vec2 to = newBestPanel_.node->parent()->convertToNodeSpace(
                    {s.x - tunables::NEW_BEST_AIM_LEFT_PX, s.y});
                newBestPanel_.node->runAction(pf::spawn(pf::scaleTo(tunables::NEW_BEST_FLY_S, 0),
                                                        pf::moveTo(tunables::NEW_BEST_FLY_S, to)));
            }
            scheduleOnce(
                [this] {
                    if (!newBestBadge_.node) return;
                    showPanel(newBestBadge_);
                    setText(findNode(newBestBadge_.node, "BitmapFontLabel"), std::to_string(bestScore_));
                },
                tunables::BADGE_DELAY_S, timers::NEW_BEST_BADGE);
        },
        tunables::NEW_BEST_HOLD_S, timers::NEW_BEST_FLY);
}
