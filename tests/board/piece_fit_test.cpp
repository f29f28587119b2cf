// A piece's room on a board of bits, on its own: its origin on a cell and anywhere, for a piece still
// of its catalogue shape and for one whose cells no longer are.

#include "board/piece_fit.hpp"
#include "part_fixture.hpp"
#include "pieces/block_factory.hpp"

namespace {

class PieceFit : public board_test::PartOnABareScene {};

TEST_F(PieceFit, APieceFitsWhereItsOwnCellsHaveRoom) {
    // Every cell taken but (3, 3) and (3, 4).
    const rules::Bitboard board = ~(rules::cellBit(3, 3) | rules::cellBit(3, 4));
    BlockPtr single = BlockFactory::getInstance().getNewBlock(0, 17);
    BlockPtr domino = BlockFactory::getInstance().getNewBlock(1, 17); // cells at matrix (4, 1) and (4, 2)
    BlockPtr half = BlockFactory::getInstance().getNewBlock(1, 17);
    half->cells[4][2]->removeFromParent(); // its left cell alone, still numbered as the domino
    half->cells[4][2] = nullptr;
    BlockPtr square = BlockFactory::getInstance().getNewBlock(24, 17);
    struct Case {
        const char* what;
        const Block* piece;
        int row, column;
        bool fits;
    } cases[] = {
        {"a cell on the gap", single.get(), 3, 3, true},
        {"a cell on a taken cell", single.get(), 3, 5, false},
        {"an origin off the board", single.get(), 8, 0, false},
        {"the domino over the gap", domino.get(), 3, 4, true},
        {"the domino half over the gap", domino.get(), 3, 5, false},
        {"the domino's left cell alone, where the domino has no room", half.get(), 3, 5, true},
        {"the left cell alone over a taken cell", half.get(), 3, 3, false},
        {"no piece", nullptr, 3, 3, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(piece_fit::atCell(board, c.piece, c.row, c.column), c.fits) << c.what;

    EXPECT_TRUE(piece_fit::anywhere(board, domino.get()));
    EXPECT_TRUE(piece_fit::anywhere(board, half.get()));
    EXPECT_FALSE(piece_fit::anywhere(board, square.get()));
    EXPECT_FALSE(piece_fit::anywhere(board | rules::cellBit(3, 4), domino.get()));
    EXPECT_TRUE(piece_fit::anywhere(board | rules::cellBit(3, 4), half.get()));
    EXPECT_FALSE(piece_fit::anywhere(board, nullptr));
}

} // namespace
