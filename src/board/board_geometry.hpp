#pragma once
// Where the board and the tray are on the screen (world space): the cells' centres and squares
// from the board's top-left corner, the frame the rules map points with, and the anchors of the
// tray's slots. Placed again after every resize.

#include "board/rules/board_frame.hpp"
#include "board/rules/tray_rules.hpp"
#include "board/state_writer.hpp"
#include "board/tunables.hpp"
#include "platform/base/geometry.hpp"

#include <array>

class BoardGeometry {
public:
    static constexpr int STORAGE = StateWriter::STORAGE; // rows and columns kept; 0..7 are the board
    static constexpr int SIZE = rules::kBoardSize;
    static constexpr int CELL_PX = tunables::CELL_PX;
    static constexpr int GAP_PX = tunables::CELL_GAP_PX;
    static constexpr float PITCH_PX = float(CELL_PX + GAP_PX);
    using CellGrid = std::array<std::array<pf::Vec2, STORAGE>, STORAGE>;
    using RectGrid = std::array<std::array<pf::Rect, STORAGE>, STORAGE>;
    using Anchors = std::array<pf::Vec2, rules::kTraySlots>;

    // Every cell from the board's top-left corner; the storage beyond the board stays zero.
    void place(pf::Vec2 topLeft);
    void setTrayAnchor(int slot, pf::Vec2 at) { anchors_[slot] = at; }

    const CellGrid& centres() const { return centres_; }
    const RectGrid& rects() const { return rects_; }
    const rules::BoardFrame& frame() const { return frame_; }
    const Anchors& trayAnchors() const { return anchors_; }
    // The board cell under a point (column in x, row in y); off the board when outside it.
    rules::MapCell cellAt(pf::Vec2 p) const { return rules::mapPosition(frame_, p.x, p.y); }

private:
    CellGrid centres_{};
    RectGrid rects_{};
    rules::BoardFrame frame_;
    Anchors anchors_{};
};
