#pragma once
// The real move-mode screen, headless, entered as the home screen's move button does, with its
// tutorial already done unless a test says otherwise.

#include "board/keys.hpp"
#include "board/play_screen_fixture.hpp"
#include "movemode/move_mode_screen.hpp"
#include "platform/scene/find_node.hpp"

namespace movemode_test {

inline constexpr float SHIFT_S = 0.7f; // the slide, from the last drop of a tray to the refill

class MoveScreen : public board_test::PlayScreenOf<SpecialLevelGameScene, true> {
protected:
    void beforeVisit() override { keys::set(keys::isFinishGuide1New, !tutorial); }

    int trayCount() const {
        int n = 0;
        for (const Block* piece : s->trayBlocks())
            n += piece != nullptr;
        return n;
    }

    // Rows top to bottom, '#' where a cell is (the pieces' colours are drawn at random).
    std::vector<std::string> occupancy() const {
        std::vector<std::string> rows = boardRows();
        for (std::string& row : rows)
            for (char& ch : row)
                if (ch != '.') ch = '#';
        return rows;
    }

    // Taps the centre of the first node of that name, as a finger would.
    void tapNamed(pf::Node* in, const std::string& name) {
        pf::Node* node = pf::findNode(in, name);
        ASSERT_NE(node, nullptr) << name;
        const pf::Rect box = node->worldBoundingBox();
        h.tap({box.midX(), box.midY()});
    }

    bool tutorial = false;
};

} // namespace movemode_test
