#include "movemode/move_mode_screen.hpp"

#include "board/keys.hpp"
#include "board/saved_game.hpp"
#include "board/timer_keys.hpp"
#include "movemode/rules/shift.hpp"
#include "movemode/tunables.hpp"
#include "platform/base/context.hpp"
#include "platform/base/log.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/actions.hpp"
#include "platform/scene/director.hpp"
#include "platform/scene/dump_writer.hpp"

#include <algorithm>

namespace {
namespace mt = movemode_tunables;
constexpr const char* BANNER_LAYOUT = "res/csb/Tut_top.csb";
} // namespace

namespace {
// The one move-mode screen of a run: kept between visits, dropped by the context's reset(). A
// screen that could not be built is tried again on the next visit.
struct MoveModeScreen {
    std::shared_ptr<SpecialLevelGameScene> screen;
};
} // namespace

SpecialLevelGameScene* SpecialLevelGameScene::getInstance() {
    std::shared_ptr<SpecialLevelGameScene>& screen =
        pf::Context::value<MoveModeScreen>(pf::Context::Stage::game).screen;
    if (!screen) screen = create();
    return screen.get();
}

std::shared_ptr<SpecialLevelGameScene> SpecialLevelGameScene::create() {
    // Only the revive is paid for by an ad here: the shared reward listener grants nothing else.
    auto scene = std::make_shared<SpecialLevelGameScene>();
    return scene->createScreen() ? scene : nullptr;
}

SpecialLevelGameScene::SpecialLevelGameScene() : PlayScene(ModeProfile::moveMode()) {}

void SpecialLevelGameScene::buildModeUI() {
    const auto& director = pf::Director::instance();
    const pf::Vec2 origin = director.visibleOrigin();
    const pf::Size visible = director.visibleSize();
    if (pf::Node* root = rootLayout()) {
        const pf::Vec2 top{origin.x + visible.width / 2, origin.y + visible.height - mt::BANNER_BELOW_TOP_PX};
        tutorialBanner_ = ui::attachPanel(root, BANNER_LAYOUT, mt::BANNER_Z, root->convertToNodeSpace(top));
    }
    pf::Node* layer = boardLayer();
    for (auto& row : arrows_)
        for (SPDirectionPtr& arrow : row) {
            arrow = SPDirection::create();
            if (arrow && layer) layer->addChild(arrow, mt::ARROW_Z);
        }
}

SPDirection* SpecialLevelGameScene::arrow(int row, int column) const {
    if (row < 0 || row >= StateWriter::STORAGE || column < 0 || column >= StateWriter::STORAGE)
        return nullptr;
    return arrows_[row][column].get();
}

void SpecialLevelGameScene::initWithLevel(int newLevel) {
    level = newLevel;
    if (specialLevel_) directionList_.assign(rules::kDirectionList.begin(), rules::kDirectionList.end());
    beginVisit(level);
}

void SpecialLevelGameScene::restart() {
    for (const char* key : {timers::SHIFT_REFILL, timers::DIRECTION_DRAW, timers::GUIDE_NEXT,
                            timers::GUIDE_STEP2}) // the old board's
        unschedule(key);
    currentDirection_ = keys::get(keys::currentDirection);
    PlayScene::restart();
}

void SpecialLevelGameScene::onShown() {
    PlayScene::onShown();
    if (pf::Node* banner = tutorialBanner_.node) {
        banner->setVisible(false);
        if (tutorialBanner_.timeline) {
            tutorialBanner_.timeline->gotoFrameAndPlay(0, 0, false);
            tutorialBanner_.timeline->setAnimationEndCallback("in", [banner] { banner->setVisible(false); });
        }
    }
}

// ---- the slide ----

namespace {
int piecesLeft(const rules::PlayModel& model) {
    return int(std::count_if(model.slots.begin(), model.slots.end(),
                             [](const rules::SlotModel& slot) { return slot.filled(); }));
}
} // namespace

void SpecialLevelGameScene::afterDrop() {
    if (specialLevel_ && piecesLeft(model()) == 1)
        scheduleOnce([this] { drawDirection(); }, mt::DRAW_DELAY_S, timers::DIRECTION_DRAW);
}

bool SpecialLevelGameScene::shiftDue() const {
    return piecesLeft(model()) == 0;
}

void SpecialLevelGameScene::shiftBoard() {
    // The tutorial's boards are laid out for slides to the right: a second piece placed before
    // the draw must not slide the board the stored way and leave the last spot taken.
    moveDirection(noviceGuide() ? rules::DirectionRight : currentDirection_);
}

void SpecialLevelGameScene::moveDirection(int d) {
    pf::Log::write("moveDirection");
    const rules::DirectionStep step = rules::directionStep(d);
    const rules::DirectionLook look = rules::directionLook(d);
    const pf::Vec2 entry{look.entryX * float(BoardGeometry::CELL_PX),
                         look.entryY * float(BoardGeometry::CELL_PX)};
    slideBoardCells(step.row, step.column, entry, mt::SHIFT_WAIT_S, mt::SHIFT_SLIDE_S);
    // The release that started the slide schedules the game-over check; it waits for the refill.
    // A slide in the tutorial brings no tray: the tutorial deals its own. It still ends with the
    // slide, or the pause button would stay dead after the tutorial until the next piece is played.
    const bool deal = !noviceGuide();
    scheduleOnce([this, deal] { refillAfterShift(deal); }, mt::SHIFT_S, timers::SHIFT_REFILL);
}

bool SpecialLevelGameScene::gameOverCheckAllowed() const {
    return !shifting();
}

bool SpecialLevelGameScene::mayPause() const {
    return !shifting();
}

// ---- the direction ----

void SpecialLevelGameScene::drawDirection() {
    changeDirection(rules::drawDirection(pf::Random::engine(), directionList_, noviceGuide()));
}

void SpecialLevelGameScene::changeDirection(int d) {
    currentDirection_ = d;
    keys::set(keys::currentDirection, d);
    for (auto& row : arrows_)
        for (const SPDirectionPtr& arrow : row)
            if (arrow) arrow->setDirection(rules::DirectionNone);
    const rules::DirectionLook look = rules::directionLook(d);
    const pf::Vec2 start{look.arrowStartX, look.arrowStartY};
    const pf::ActionPtr fade = pf::sequence(pf::fadeIn(mt::ARROW_FADE_S), pf::fadeOut(mt::ARROW_FADE_S));
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c) {
            SPDirection* arrow = arrows_[r][c].get();
            if (!arrow) continue;
            const pf::Vec2 centre = cellCenters()[r][c];
            arrow->stopAllActions(); // an announcement still running gives way to the new one
            arrow->setPosition(centre);
            arrow->setDirection(d);
            arrow->setOpacity(0);
            const pf::ActionPtr slide =
                pf::sequence(pf::place(centre + start), pf::moveBy(mt::ARROW_SLIDE_S, start * -2.0f));
            arrow->runAction(pf::repeat(pf::spawn(slide, fade->clone()), mt::ARROW_ROUNDS));
        }
}

// ---- the tutorial's tray ----

bool SpecialLevelGameScene::readGameData1(const std::string& path) {
    const std::optional<savedgame::ReadResult> read = savedgame::readGameData(path);
    if (!read) return false;
    for (const savedgame::Piece& p : read->game.blocks)
        flushPreblock(p.preIndex, p.indexBlock);
    return true;
}

// ---- scripted runs ----

void SpecialLevelGameScene::writeDump(pf::DumpWriter& out) const {
    PlayScene::writeDump(out);
    out.key("currentDirection").integer(currentDirection_);
    out.key("shifting").boolean(shifting());
    // The arrows of the last announcement: how many show on the board, and which way.
    int shown = 0;
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c)
            shown += arrows_[r][c] && arrows_[r][c]->isVisible();
    out.key("arrowsShown").integer(shown);
    out.key("arrowDirection").integer(arrows_[0][0] ? arrows_[0][0]->direction : 0);
}
