#pragma once
// A real play screen (the classic one unless a mode's test names another), headless: built from
// the resource build's layouts and sheets, entered as a visit does, then driven by touches at
// world positions and by the clock.

#include "board/keys.hpp"
#include "board/play_scene_test_access.hpp"
#include "board/rules/bitboard.hpp"
#include "board/script_probe.hpp"
#include "classic/game_scene.hpp"
#include "pieces/block_factory.hpp"
#include "platform/base/random.hpp"
#include "platform/scene/sprite_frame.hpp"
#include "support/harness.hpp"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace board_test {

inline constexpr int EMPTY = -1; // a tray slot left empty

template <class Screen, bool MoveMode = false> class PlayScreenOf : public testing::Test {
protected:
    void SetUp() override {
        for (const char* sheet :
             {"res/csb/cube.plist", "res/csb/item.plist", "res/csb/main.plist", "res/csb/popup.plist"})
            pf::SpriteFrameCache::instance().addSheet(sheet);
        screen_ = Screen::create();
        ASSERT_NE(screen_, nullptr) << "the play screen's layout did not build";
        h.run(screen_);
        screen_->setSpecialLevel(MoveMode);
        beforeVisit();
        screen_->initWithLevel(1);
        s = screen_.get();
        h.advance(0.5f); // the first deal has popped in
    }
    // What a mode's tests set in the store before the first visit.
    virtual void beforeVisit() { keys::set(keys::isFinishGuide, true); } // these tests play the game proper

    // Rows top to bottom; '.' is empty, a digit 1..6 a settled cell of that type.
    void setBoard(const std::vector<std::string>& rows) {
        for (int r = 0; r < rules::kBoardSize; ++r)
            for (int c = 0; c < rules::kBoardSize; ++c) {
                PlaySceneTestAccess::removeCell(*s, r, c);
                const char ch = r < int(rows.size()) && c < int(rows[r].size()) ? rows[r][c] : '.';
                if (ch >= '1' && ch <= '6') s->putBoardCell(r, c, (ch - '0') * 10 + UBlock::LOOK_BOARD);
            }
    }

    void setTray(int a, int b, int c) {
        const int shapes[] = {a, b, c};
        for (int slot = 0; slot < PlayScene::TRAY_SLOTS; ++slot)
            shapes[slot] == EMPTY ? s->clearSlot(slot) : s->flushPreblock(slot, shapes[slot]);
        h.advance(0.35f); // the pop-in
    }

    // Where the finger must move, after picking up the piece of `slot` at slotWorldPosition, for
    // the held piece's origin to sit on `target`. Asked before the pick-up.
    pf::Vec2 fingerFor(int slot, pf::Vec2 target) {
        const pf::Vec2 grab = *PlayScreenProbe(*s).slotWorldPosition(slot);
        const pf::Vec2 lifted = s->trayBlocks()[slot]->position() + pf::Vec2{0, 300};
        return grab + (target - lifted);
    }

    // Picks up the piece of `slot`, drags it until its origin is over board cell (row, col) and
    // lets go there.
    void dragTo(int slot, int row, int col) {
        ASSERT_NE(s->trayBlocks()[slot], nullptr) << "slot " << slot << " is empty";
        const pf::Vec2 to = fingerFor(slot, s->cellCenters()[row][col]);
        h.down(*PlayScreenProbe(*s).slotWorldPosition(slot));
        ASSERT_EQ(s->holdBlock(), s->trayBlocks()[slot]) << "slot " << slot << " was not picked up";
        h.move(to);
        h.frame();
        h.up(to);
    }

    // The shapes the three tray slots hold between them; an empty slot is a failure.
    std::set<int> dealtShapes() const {
        std::set<int> shapes;
        for (int slot = 0; slot < PlayScene::TRAY_SLOTS; ++slot) {
            if (const Block* piece = s->trayBlocks()[slot])
                shapes.insert(piece->shapeId);
            else
                ADD_FAILURE() << "slot " << slot << " is empty";
        }
        return shapes;
    }

    // Codes on the board, '.' for empty, as setBoard takes them (the type digit only).
    std::vector<std::string> boardRows() const {
        std::vector<std::string> rows(rules::kBoardSize, std::string(rules::kBoardSize, '.'));
        for (int r = 0; r < rules::kBoardSize; ++r)
            for (int c = 0; c < rules::kBoardSize; ++c)
                if (const UBlock* cell = s->board()[r][c]) rows[r][c] = char('0' + cell->getType());
        return rows;
    }

    testing_support::Harness h;
    std::shared_ptr<Screen> screen_;
    Screen* s = nullptr;
};

using PlayScreen = PlayScreenOf<GameScene>;

} // namespace board_test
