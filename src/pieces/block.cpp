#include "pieces/block.hpp"

#include "platform/scene/actions.hpp"

std::shared_ptr<Block> Block::create() {
    return std::make_shared<Block>();
}

Block::Block() {
    setCascadeOpacityEnabled(true); // fading the piece fades its cells
}

pf::Vec2 Block::cellOffset(int r, int c) const {
    const float s = distance > 0 ? distance : BUILD_DISTANCE;
    return {(c - rules::kOriginColumn) * s, (rules::kOriginRow - r) * s};
}

void Block::initWithData(const int* codes) {
    for (int r = 0; r < GRID; ++r)
        for (int c = 0; c < GRID; ++c) {
            const int code = codes[r * GRID + c];
            data[r][c] = code;
            if (cells[r][c]) {
                cells[r][c]->removeFromParent();
                cells[r][c] = nullptr;
            }
            if (code <= 0) continue;
            auto cell = UBlock::create();
            cell->initWithData(code);
            cell->setPosition(
                {(c - rules::kOriginColumn) * BUILD_DISTANCE, (rules::kOriginRow - r) * BUILD_DISTANCE});
            cell->row = r;
            cell->column = c;
            cells[r][c] = cell.get();
            addChild(cell, rules::kOriginRow - r); // lower rows draw over upper ones
        }
    for (int r = 0; r < GRID; ++r)
        for (int c = 0; c < GRID; ++c)
            if (cells[r][c]) data[r][c] = cells[r][c]->data;
}

void Block::setDistance(float d) {
    distance = d;
    for (int r = 0; r < GRID; ++r)
        for (int c = 0; c < GRID; ++c)
            if (cells[r][c]) cells[r][c]->setPosition(cellOffset(r, c));
}

void Block::setUScale(float s) {
    for (auto& row : cells)
        for (UBlock* cell : row)
            if (cell) cell->setScale(s);
}

void Block::setGray(bool g) {
    gray = g;
    for (auto& row : cells)
        for (UBlock* cell : row)
            if (cell) cell->picture->setColor(g ? GRAY_TINT : pf::Color3B::white());
}

int Block::getColumnCount() const {
    return rules::extentOf(shapeBits()).columnCount;
}

int Block::getRowCount() const {
    return rules::extentOf(shapeBits()).rowCount;
}

int Block::getBlockCount() const {
    return rules::extentOf(shapeBits()).cells;
}

rules::ShapeBits Block::shapeBits() const {
    rules::ShapeBits bits = 0;
    for (int r = 0; r < GRID; ++r)
        for (int c = 0; c < GRID; ++c)
            if (cells[r][c]) bits |= rules::matrixBit(r, c);
    return bits;
}

void Block::changeBlockColor(int color) {
    for (auto& row : cells)
        for (UBlock* cell : row) {
            if (!cell) continue;
            cell->setBlockColor(color);
            cell->baseColor = color;
        }
}

void Block::stopAllBlockActions() {
    for (auto& row : cells)
        for (UBlock* cell : row) {
            if (!cell) continue;
            cell->stopAllActions();
            cell->picture->stopAllActions();
            cell->picture->setOpacity(255);
        }
}

void Block::playBlinkBlockActions() {
    for (auto& row : cells)
        for (UBlock* cell : row) {
            if (!cell) continue;
            cell->picture->stopAllActions(); // one blink at a time, however often a hint is shown
            cell->picture->setOpacity(0);
            cell->picture->runAction(pf::repeatForever(
                pf::sequence(pf::fadeIn(tunables::BLINK_FADE_S), pf::fadeOut(tunables::BLINK_FADE_S))));
        }
}
