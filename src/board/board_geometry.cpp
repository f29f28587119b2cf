#include "board/board_geometry.hpp"

void BoardGeometry::place(pf::Vec2 topLeft) {
    frame_ = rules::BoardFrame::fromTopLeft(topLeft.x, topLeft.y, PITCH_PX);
    const float half = CELL_PX / 2.0f;
    for (auto& row : centres_)
        row.fill({});
    for (auto& row : rects_)
        row.fill({});
    for (int r = 0; r < SIZE; ++r)
        for (int c = 0; c < SIZE; ++c) {
            const pf::Vec2 centre{topLeft.x + half + PITCH_PX * c, topLeft.y - half - PITCH_PX * r};
            centres_[r][c] = centre;
            rects_[r][c] = {centre.x - half, centre.y - half, float(CELL_PX), float(CELL_PX)};
        }
}
