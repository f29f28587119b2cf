#pragma once
// One piece: up to 25 cells on a 5 x 5 grid, row 0 at the top. The origin is the centre of matrix
// cell (4, 2), the bottom-centre cell, so shapes are drawn upward from it. A piece never changes
// shape; turning one builds a new piece of the successor shape.
//
// stopAllBlockActions() stops the cells' own actions and also their pictures' blink, and shows the
// pictures whole again: a hint ghost that is hidden is then really at rest, and the next hint
// starts one blink, not one more on top of an old one.

#include "pieces/rules/shapes.hpp"
#include "pieces/tunables.hpp"
#include "pieces/ublock.hpp"
#include "platform/scene/node.hpp"

#include <array>
#include <memory>

class PlayScene;

class Block : public pf::Node {
public:
    static constexpr int GRID = rules::kShapeGrid;
    static constexpr float BUILD_DISTANCE = tunables::CELL_PICTURE_PX; // cell spacing until setDistance
    static constexpr pf::Color3B GRAY_TINT{120, 120, 120};

    static std::shared_ptr<Block> create();
    Block();

    // 25 data codes, row-major; 0 or less leaves the position empty.
    void initWithData(const int* codes);
    void setDistance(float d);
    void setUScale(float s);
    void setGray(bool g);
    int getColumnCount() const;
    int getRowCount() const;
    int getBlockCount() const;
    // The look digit of every cell (the data matrix and colorCode stay).
    void changeBlockColor(int color);
    void stopAllBlockActions();
    void playBlinkBlockActions();

    // The cells present, as matrix bits for the board rules.
    rules::ShapeBits shapeBits() const;
    // Where matrix cell (r, c) sits from the origin at the current spacing.
    pf::Vec2 cellOffset(int r, int c) const;

    int slot = 0;
    pf::Vec2 homePosition;
    std::array<std::array<UBlock*, GRID>, GRID> cells{}; // children of the piece; null where empty
    float distance = 0;
    int shapeId = 0;
    int colorCode = 0;
    PlayScene* scene = nullptr;
    bool gray = false;
    bool lifted = false;
    std::array<std::array<int, GRID>, GRID> data{};
};
using BlockPtr = std::shared_ptr<Block>;
