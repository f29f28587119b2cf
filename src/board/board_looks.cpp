#include "board/board_looks.hpp"

#include "platform/base/random.hpp"
#include "platform/scene/actions.hpp"

namespace board_looks {

namespace {
constexpr float GREY_MAX_S = 1.5f;
constexpr pf::Color3B GREY{100, 100, 100};
} // namespace

// A cell at a crossing is lit once, by whichever of its lines is complete. Which cells the row pass
// lit is remembered rather than read back from their look: a held piece's cells carry look 8 as
// their own, and would otherwise be taken for unlit and switched back by the column pass.
void highlightLines(const StateWriter::Grid& grid, int highlightCode) {
    rules::Bitboard occupied = 0;
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c)
            if (grid[r][c]) occupied |= rules::cellBit(r, c);
    const rules::Bitboard lit = rules::completeLines(occupied).cells;
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c) {
            UBlock* cell = grid[r][c];
            if (!cell) continue;
            if (lit & rules::cellBit(r, c))
                cell->setBlockColor1(highlightCode);
            else
                cell->setOriginColor();
        }
}

int highlightType(const Block* piece) {
    int type = 1;
    if (!piece) return type;
    for (const auto& row : piece->cells)
        for (const UBlock* cell : row)
            if (cell) type = cell->getType();
    return type;
}

void restore(const StateWriter::Grid& grid) {
    for (const auto& row : grid)
        for (UBlock* cell : row)
            if (cell) cell->setOriginColor();
}

void grey(const StateWriter::Grid& grid) {
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c)
            if (UBlock* cell = grid[r][c]) {
                cell->setCascadeColorEnabled(true);
                cell->runAction(pf::tintTo(pf::Random::realIn(0, GREY_MAX_S), GREY));
            }
}

} // namespace board_looks
