// Clearing and scoring: complete lines are marked, scored and cleared; the panels, the new-best
// popup and the rolling score counter.

#include "board/rules/scoring.hpp"

#include "board/play_scene.hpp"
#include "effects/shake_action.hpp"
#include "effects/sound_manager.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/label.hpp"

#include <cmath>

namespace {

constexpr const char* ROLL_KEY = "dueCoinText";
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
            if (board[r][c] && (lines.cells & rules::cellBit(r, c))) board[r][c]->mark();

    checkAndAddCoin(0);

    int cleared = 0;
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c) {
            UBlock* cell = board[r][c];
            if (!cell || !cell->marked) continue;
            board[r][c] = nullptr;
            cell->eliminate(pf::Random::realIn(0, CLEAR_SPREAD));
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
        score = rules::scoreTurn(score, combo, pendingScore, 0).score;
        combo = 0;
        startCounterRoll();
    } else {
        lastLineCount = lines;
        addCoinByCount(lines);
        combo += 1;
    }

    auto& store = pf::KeyValueStore::instance();
    if (score >= bestScore) {
        bestScore = score;
        store.setInt(profile_.bestKey, bestScore);
    }
    if (!noviceGuide && score >= bestScore && gameCount >= 2 && !shownNewBest) showNewBest();
}

void PlayScene::addCoinByCount(int lines) {
    rollElapsed = 0;
    rollStart = score; // the counter rolls up from the old score
    const rules::TurnScore turn = rules::scoreTurn(score, combo, pendingScore, lines);
    combo = turn.comboShown;
    score = turn.score;
    if (!noviceGuide) pf::KeyValueStore::instance().setInt(profile_.scoreKey, score);

    const std::string points = withSign('+', turn.points);
    switch (turn.panel) {
    case rules::TurnPanel::Combo:
        setText(findNode(comboPanel.node, "BitmapFontLabel_1"), withSign('x', turn.comboShown));
        setText(findNode(comboPanel.node, "BitmapFontLabel_2"), points);
        centrePanel(comboPanel);
        showPanel(comboPanel);
        break;
    case rules::TurnPanel::Score:
        setText(findNode(scorePanel.node, "lb_score"), points);
        centrePanel(scorePanel);
        showPanel(scorePanel);
        break;
    case rules::TurnPanel::Praise:
        if (auto* word = dynamic_cast<pf::Sprite*>(findNode(praisePanel.node, "pan_soc_txt_good")))
            word->setSpriteFrame(PRAISE_PICTURES[rules::praiseIndex(lines)]);
        setText(findNode(praisePanel.node, "BitmapFontLabel"), points);
        centrePanel(praisePanel);
        showPanel(praisePanel);
        break;
    case rules::TurnPanel::None:
        break;
    }
    SoundManager::getInstance().playEffect(STREAK_SOUND);
    if (turn.shake) shakeScreen();

    scheduleOnce([this] { startCounterRoll(); }, ROLL_DELAY, "changecointext");
}

void PlayScene::shakeScreen() {
    // A new shake replaces a running one; the stop puts the screen back before it starts, so two
    // shakes close together cannot leave the screen displaced.
    stopActionByTag(SHAKE_TAG);
    auto shake = ShakeAction::create(SHAKE_TIME, SHAKE_STRENGTH);
    shake->setTag(SHAKE_TAG);
    runAction(shake);
}

void PlayScene::startCounterRoll() {
    unschedule(ROLL_KEY);
    schedule([this](float dt) { dueCoinText(dt); }, ROLL_TICK, ROLL_KEY);
}

void PlayScene::dueCoinText(float dt) {
    if (!noviceGuide) pf::KeyValueStore::instance().setInt(profile_.scoreKey, score);
    if (rollElapsed > ROLL_TIME) {
        unschedule(ROLL_KEY);
        showScoreLabels(score, bestScore);
        rollStart = score;
        return;
    }
    rollElapsed += dt;
    const int shown = static_cast<int>(std::trunc(rollElapsed / ROLL_TIME * (score - rollStart) + rollStart));
    setText(scoreLabel, std::to_string(shown));
    if (score >= bestScore) setText(bestLabel, std::to_string(shown));
}

void PlayScene::showScoreLabels(int shown, int best) {
    setText(scoreLabel, std::to_string(shown));
    setText(bestLabel, std::to_string(best));
}

void PlayScene::showNewBest() {
    if (newBestPanel.node) {
        centrePanel(newBestPanel);
        newBestPanel.node->setScale(1);
        SoundManager::getInstance().playEffect("res/sound/highscore.mp3");
        showPanel(newBestPanel);
    }
    shownNewBest = true;
    pf::KeyValueStore::instance().setBool(profile_.shownNewBestKey, true);

    scheduleOnce(
        [this] {
            if (newBestPanel.node && nodeS) {
                const pf::Vec2 s = nodeS->worldPosition();
                const pf::Vec2 to = newBestPanel.node->parent()->convertToNodeSpace({s.x - 168, s.y});
                newBestPanel.node->runAction(pf::spawn(pf::scaleTo(0.5f, 0), pf::moveTo(0.5f, to)));
            }
            scheduleOnce(
                [this] {
                    if (!newBestBadge.node) return;
                    showPanel(newBestBadge);
                    setText(findNode(newBestBadge.node, "BitmapFontLabel"), std::to_string(bestScore));
                },
                0.5f, "aniNewBest_s");
        },
        1.5f, "timeLine_bestImg");
}
