// The board's looks on a grid of cells of its own: complete lines lit once at their crossing, the
// rest back to their own look, and the grey of a lost game.

#include "board/board_looks.hpp"
#include "part_fixture.hpp"

#include <string>
#include <vector>

namespace {

class BoardLooks : public board_test::PartOnABareScene {
protected:
    // 'x' a cell of type 2 settled on the board; '.' empty.
    void lay(const std::vector<std::string>& rows) {
        for (int r = 0; r < int(rows.size()); ++r)
            for (int c = 0; c < 8; ++c)
                if (rows[r][c] == 'x') {
                    UBlockPtr cell = UBlock::create();
                    cell->initWithData(26);
                    scene->addChild(cell);
                    grid[r][c] = cell.get();
                    cells.push_back(cell);
                }
    }
    StateWriter::Grid grid{};
    std::vector<UBlockPtr> cells;
};

TEST_F(BoardLooks, CompleteLinesTakeTheHighlightAndEveryOtherCellItsOwnLook) {
    lay({"xxxxxxxx", "x.......", "x.......", "x.......", "x.......", "x.......", "x.......", "x....x.."});
    grid[7][5]->setBlockColor1(48); // lit by an earlier preview that no longer holds
    board_looks::highlightLines(grid, 38);
    for (int c = 0; c < 8; ++c)
        EXPECT_EQ(grid[0][c]->data, 38) << "row 0, column " << c;
    for (int r = 1; r < 8; ++r)
        EXPECT_EQ(grid[r][0]->data, 38) << "column 0, row " << r;
    EXPECT_EQ(grid[7][5]->data, 26);

    board_looks::restore(grid);
    EXPECT_EQ(grid[0][3]->data, 26);
    EXPECT_EQ(grid[0][0]->data, 26);

    board_looks::grey(grid);
    h.advance(1.6f); // each within 1.5 s
    for (const UBlockPtr& cell : cells)
        EXPECT_EQ(cell->color().r, 100);
}

} // namespace
