/*
 * Reads the piece's bits from its cells; the two cell tests then choose between the catalogue's
 * answer and those bits, while the point test uses the bits every time.
 */
#include "board/piece_fit.hpp"

namespace piece_fit {

namespace {
// The id is checked first because it indexes the table; an id outside the catalogue must not reach
// kShapeBits.
bool isCatalogueShape(const Block& piece, rules::ShapeBits bits) {
    return rules::isShapeId(piece.shapeId) && bits == rules::kShapeBits[piece.shapeId];
}
} // namespace

bool atCell(rules::Bitboard board, const Block* piece, int row, int column) {
    if (!piece || !rules::onBoard(row, column)) return false;
    const rules::ShapeBits bits = piece->shapeBits();
    if (isCatalogueShape(*piece, bits)) return rules::shapeFitsAtOrigin(board, piece->shapeId, row, column);
    return rules::fitsAt(board, bits, rules::anchorForOrigin(row, column));
}

bool anywhere(rules::Bitboard board, const Block* piece) {
    if (!piece) return false;
    const rules::ShapeBits bits = piece->shapeBits();
    if (isCatalogueShape(*piece, bits)) return rules::fitsAnywhere(board, piece->shapeId);
    // Stops at the first origin with room, so a full scan of the board happens only when the piece
    // fits nowhere or just at the end.
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c)
            if (rules::fitsAt(board, bits, rules::anchorForOrigin(r, c))) return true;
    return false;
}

// A tray or held piece is spaced at the board pitch, so its cells sit where the rule puts them.
bool atPoint(rules::Bitboard board, const Block* piece, const rules::BoardFrame& frame, pf::Vec2 p) {
    return piece && rules::fitsAtPoint(board, piece->shapeBits(), frame, p.x, p.y);
}

} // namespace piece_fit
