// Placement: the drag test in pixel space, the drop and the highlight of the lines it completes.

#include "board/board_looks.hpp"
#include "board/piece_fit.hpp"
#include "board/play_scene.hpp"
#include "platform/scene/actions.hpp"

MapVec2 PlayScene::convertToMapPosition(pf::Vec2 p) const {
    return geometry_.cellAt(p);
}

bool PlayScene::canDropBlock(const Block* piece, pf::Vec2 pos) const {
    return piece_fit::atPoint(model().bits(), piece, frame(), pos);
}

bool PlayScene::dropBlock(Block* piece, pf::Vec2 pos) {
    pf::Node* boardLayer = state_.layer();
    if (!piece || !boardLayer || !canDropBlock(piece, pos)) return false;
    const MapVec2 origin = convertToMapPosition(pos);
    const rules::Anchor at = rules::anchorForOrigin(origin.y, origin.x);
    // The drag test maps each cell on its own; the drop anchors the whole piece. They agree for
    // every catalogue shape, but a piece that broke that would write off the board: refuse it.
    for (int r = 0; r < Block::GRID; ++r)
        for (int c = 0; c < Block::GRID; ++c)
            if (piece->cells[r][c] &&
                (!rules::onBoard(at.row + r, at.column + c) || model().occupied(at.row + r, at.column + c)))
                return false;

    for (int r = 0; r < Block::GRID; ++r)
        for (int c = 0; c < Block::GRID; ++c) {
            const UBlock* source = piece->cells[r][c];
            if (!source) continue;
            const int row = at.row + r, column = at.column + c;
            auto cell = UBlock::create();
            cell->initWithData(source->getType() * 10 + UBlock::LOOK_BOARD);
            cell->setScale(tunables::PREVIEW_SCALE);
            cell->setPosition(boardLayer->convertToNodeSpace(source->worldPosition()));
            cell->scene = this;
            cell->runAction(pf::spawn(pf::scaleTo(tunables::SETTLE_S, tunables::SETTLED_SCALE),
                                      pf::moveTo(tunables::SETTLE_S, cellCenters()[row][column])));
            state_.putCell(row, column, std::move(cell));
        }

    tryChangeColor1(piece);

    // The slot and its companions go only when this piece is the one it holds; emptying the slot
    // also lets go of it when it is held.
    const int s = piece->slot;
    if (s >= 0 && s < TRAY_SLOTS && trayBlocks()[s] == piece)
        state_.emptySlot(s);
    else
        piece->removeFromParent();
    return true;
}

UBlock* PlayScene::putBoardCell(int row, int column, int code) {
    if (!boardLayer() || model().occupied(row, column) || !rules::onBoard(row, column)) return nullptr;
    auto cell = UBlock::create();
    cell->initWithData(code);
    cell->setScale(tunables::SETTLED_SCALE);
    cell->setPosition(cellCenters()[row][column]);
    cell->scene = this;
    UBlock* put = cell.get();
    return state_.putCell(row, column, std::move(cell)) ? put : nullptr;
}

void PlayScene::moveBoardCells(int dRows, int dColumns) {
    state_.moveCells(dRows, dColumns, cellCenters());
}

void PlayScene::slideBoardCells(int dRows, int dColumns, pf::Vec2 entry, float waitS, float slideS) {
    state_.slideCells(dRows, dColumns, cellCenters(), entry, waitS, slideS);
}

void PlayScene::tryChangeColor1(const Block* colourFrom) {
    board_looks::highlightLines(board(),
                                board_looks::highlightType(colourFrom ? colourFrom : holdBlock()) * 10 +
                                    UBlock::LOOK_COMPLETE);
}
