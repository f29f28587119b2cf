#pragma once
// One square cell. The same class serves the tray pieces, the drop preview and ghost pieces and
// the cells settled on the board. A cell draws nothing itself: one child picture shows it, and
// everything about its look comes from its data code, type * 10 + look digit:
//   5 gray ghost, 6 settled on the board, 7 in the tray, 8 its line is complete, 9 drop preview.

#include "pieces/tunables.hpp"
#include "platform/scene/sprite.hpp"

#include <memory>
#include <string>

class PlayScene;

class UBlock : public pf::Sprite {
public:
    static constexpr float SIZE = tunables::CELL_PICTURE_PX;
    static constexpr int LOOK_GHOST = 5;
    static constexpr int LOOK_BOARD = 6;
    static constexpr int LOOK_TRAY = 7;
    static constexpr int LOOK_COMPLETE = 8;
    static constexpr int LOOK_PREVIEW = 9;

    static std::shared_ptr<UBlock> create();
    UBlock();

    void initWithData(int data);
    int getType() const { return data / 10; }
    int getColor() const { return data % 10; } // the look digit
    void mark() { marked = true; }

    // Replaces the look digit only; originData is kept.
    void setBlockColor(int color);
    // Replaces the whole code; originData is kept.
    void setBlockColor1(int data);
    void setOriginColor() { setBlockColor1(originData); }

    // Plays the clear burst where the cell is and removes the cell at once.
    void eliminate();
    // The same after `delay` seconds; a later call replaces a pending one.
    void eliminate(float delay);

    // The picture frame for a data code.
    static std::string pictureFor(int data);

    PlayScene* scene = nullptr; // set on board cells; not owned
    int data = 0;
    int originData = 0;
    int row = 0;
    int column = 0;
    pf::Sprite* picture = nullptr; // owned as a child
    int baseColor = 0;             // the look digit it was made with or last given by its piece
    bool marked = false;

private:
    void showPicture();
};
using UBlockPtr = std::shared_ptr<UBlock>;
