#include "board/state_writer.hpp"

#include "pieces/tunables.hpp"
#include "platform/scene/actions.hpp"

#include <tuple>
#include <utility>

namespace {
bool validSlot(int s) {
    return s >= 0 && s < rules::kTraySlots;
}
} // namespace

Block* StateWriter::held() const {
    return validSlot(model_.heldSlot) ? pieces_[model_.heldSlot] : nullptr;
}

bool StateWriter::putCell(int row, int column, UBlockPtr cell) {
    if (!layer_ || !cell || !rules::onBoard(row, column) || cells_[row][column]) return false;
    cell->row = row;
    cell->column = column;
    model_.cells[row][column] = cell->originData;
    board_[row][column] = cell.get();
    layer_->addChild(cell, rules::kBoardSize - row); // lower rows draw over upper ones
    cells_[row][column] = std::move(cell);
    return true;
}

UBlockPtr StateWriter::takeCell(int row, int column) {
    if (!rules::onBoard(row, column)) return nullptr;
    if (UBlock* sliding = board_[row][column]) sliding->stopActionByTag(SLIDE_TAG); // it leaves from here
    model_.cells[row][column] = rules::kEmptyCell;
    board_[row][column] = nullptr;
    return std::move(cells_[row][column]);
}

template <class Place> void StateWriter::reseatCells(int dRows, int dColumns, Place place) {
    auto from = std::move(cells_);
    cells_ = {};
    model_.cells = rules::emptyCells();
    board_ = {};
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c) {
            UBlockPtr& cell = from[r][c];
            if (!cell) continue;
            const rules::MapCell to = rules::offsetCell(r, c, dRows, dColumns);
            cell->stopAllActions(); // a settling move would end on the old square
            cell->setScale(tunables::SETTLED_SCALE);
            place(*cell, to);
            cell->setLocalZOrder(rules::kBoardSize - to.y);
            cell->row = to.y;
            cell->column = to.x;
            model_.cells[to.y][to.x] = cell->originData;
            board_[to.y][to.x] = cell.get();
            cells_[to.y][to.x] = std::move(cell);
        }
}

void StateWriter::moveCells(int dRows, int dColumns, const Centres& centres) {
    reseatCells(dRows, dColumns,
                [&](UBlock& cell, rules::MapCell to) { cell.setPosition(centres[to.y][to.x]); });
}

void StateWriter::slideCells(int dRows, int dColumns, const Centres& centres, pf::Vec2 entry, float waitS,
                             float slideS) {
    reseatCells(dRows, dColumns, [&](UBlock& cell, rules::MapCell to) {
        const pf::Vec2 target = centres[to.y][to.x];
        pf::Action* slide = cell.runAction(
            pf::sequence(pf::delay(waitS), pf::place(target + entry), pf::moveTo(slideS, target)));
        if (slide) slide->setTag(SLIDE_TAG);
    });
}

void StateWriter::fillSlot(int s, int code, BlockPtr piece, int pieceZ, BlockPtr preview, BlockPtr ghost) {
    if (!validSlot(s) || !layer_ || !piece) return;
    emptySlot(s);
    piece->slot = s;
    model_.slots[s] = {piece->shapeId, code};
    layer_->addChild(piece, pieceZ);
    pieces_[s] = piece.get();
    ownedPieces_[s] = std::move(piece);
    for (auto [companion, view, owned] :
         {std::tuple{&preview, &previews_, &ownedPreviews_}, std::tuple{&ghost, &ghosts_, &ownedGhosts_}}) {
        if (!*companion) continue;
        (*companion)->slot = s;
        layer_->addChild(*companion);
        (*view)[s] = companion->get();
        (*owned)[s] = std::move(*companion);
    }
}

void StateWriter::emptySlot(int s) {
    if (!validSlot(s)) return;
    if (model_.heldSlot == s) release();
    model_.slots[s] = {};
    for (auto [view, owned] : {std::pair{&pieces_, &ownedPieces_}, std::pair{&previews_, &ownedPreviews_},
                               std::pair{&ghosts_, &ownedGhosts_}}) {
        if ((*owned)[s]) (*owned)[s]->removeFromParent();
        (*owned)[s] = nullptr;
        (*view)[s] = nullptr;
    }
}

bool StateWriter::hold(int s) {
    if (!validSlot(s) || !pieces_[s] || held()) return false;
    model_.heldSlot = s;
    return true;
}

void StateWriter::clear() {
    for (int r = 0; r < rules::kBoardSize; ++r)
        for (int c = 0; c < rules::kBoardSize; ++c)
            if (UBlockPtr cell = takeCell(r, c)) cell->removeFromParent();
    for (int s = 0; s < rules::kTraySlots; ++s)
        emptySlot(s);
}
