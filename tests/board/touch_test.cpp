// Picking up, dragging and letting go on the real play screen, and what the screen tells a scripted
// run: the state dump and the positions of slots, cells and the dragged piece.

#include "board/piece_fit.hpp"
#include "board/script_probe.hpp"
#include "platform/base/audio.hpp"
#include "platform/scene/dump_writer.hpp"
#include "platform/scene/find_node.hpp"
#include "play_screen_fixture.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <rapidjson/document.h>

using namespace board_test;

namespace {

bool played(const std::string& sound) {
    const auto& effects = pf::Audio::record().effects;
    return std::find(effects.begin(), effects.end(), sound) != effects.end();
}

} // namespace

TEST_F(PlayScreen, TouchPicksTheSlotWhoseSquareHoldsItLowerSlotFirst) {
    setTray(0, 0, 0);
    const pf::Vec2 o = s->trayBlocks()[0]->worldPosition();
    ASSERT_FLOAT_EQ(s->trayBlocks()[1]->worldPosition().x - o.x, 300); // squares meet at o.x + 150
    struct Case {
        const char* what;
        float dx, dy;
        int slot; // EMPTY: nothing is picked
    } cases[] = {
        {"level with the origin, 149 px left", -149, 0, 0},
        {"level with the origin, 151 px left", -151, 0, EMPTY},
        {"top edge of the square", 0, 54 + 150, 0},
        {"just above it", 0, 54 + 151, EMPTY},
        {"bottom edge", 0, 54 - 150, 0},
        {"where the squares of slots 0 and 1 meet", 150, 0, 0},
        {"just right of that", 151, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        h.down(o + pf::Vec2{c.dx, c.dy});
        EXPECT_EQ(s->holdBlock(), c.slot == EMPTY ? nullptr : s->trayBlocks()[c.slot]);
        h.cancel();
        h.advance(0.1f);
    }
}

TEST_F(PlayScreen, HeldPieceIsLiftedAboveTheFingerAtBoardSize) {
    setTray(9, 0, 0);
    Block* piece = s->trayBlocks()[0];
    const pf::Vec2 home = piece->position();
    h.down(*PlayScreenProbe(*s).slotWorldPosition(0));
    EXPECT_TRUE(piece->lifted);
    EXPECT_EQ(piece->position(), home + pf::Vec2(0, 300));
    EXPECT_EQ(piece->localZOrder(), 100);
    EXPECT_EQ(piece->cells[4][1]->getColor(), UBlock::LOOK_COMPLETE); // it fits: highlighted pictures
    EXPECT_FLOAT_EQ(piece->cells[4][1]->scale(), 0.88f);
    h.advance(0.2f);
    EXPECT_FLOAT_EQ(piece->scale(), 1.0f);
    EXPECT_EQ(*PlayScreenProbe(*s).draggedPieceOrigin(), piece->position());
    h.cancel();
}

TEST_F(PlayScreen, PieceLetGoWhereItDoesNotFitGoesBackAndTheTurnGoesOn) {
    struct Case {
        const char* what;
        bool cancel;
        pf::Vec2 over; // where the origin is when the finger stops
    } cases[] = {
        {"released below the board", false, {300, 500}},
        {"released over taken cells", false, {0, 0}}, // replaced by a board cell centre below
        {"cancelled over a fitting spot", true, {0, 0}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.what);
        setBoard({"11111111", "1111111."});
        setTray(1, 0, 0);
        if (c.over == pf::Vec2(0, 0)) c.over = s->cellCenters()[c.cancel ? 3 : 0][3];
        Block* piece = s->trayBlocks()[0];
        const pf::Vec2 home = piece->homePosition;
        pf::Audio::record() = {};
        const pf::Vec2 finger = fingerFor(0, c.over);
        h.down(*PlayScreenProbe(*s).slotWorldPosition(0));
        h.move(finger);
        c.cancel ? h.cancel() : h.up(finger);
        EXPECT_EQ(s->holdBlock(), nullptr);
        EXPECT_FALSE(piece->lifted);
        EXPECT_TRUE(played("res/sound/Block_Misplacing_Sound.mp3"));
        EXPECT_FALSE(played("res/sound/blockchoose.mp3"));
        EXPECT_FALSE(s->trayPreviews()[0]->isVisible());
        h.advance(0.1f);
        EXPECT_EQ(piece->position(), home);
        EXPECT_FLOAT_EQ(piece->scale(), 0.5f);
        EXPECT_EQ(piece->cells[4][1]->getColor(), UBlock::LOOK_TRAY);
        EXPECT_EQ(s->trayBlocks()[0], piece) << "the tray is unchanged";
        EXPECT_EQ(s->board()[1][7], nullptr);
        EXPECT_EQ(s->board()[0][0]->data, s->board()[0][0]->originData) << "no highlight left behind";
    }
}

TEST_F(PlayScreen, GrayPieceCanBeDraggedButShowsNoPreview) {
    setBoard(
        {"1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1", "1.1.1.1.", ".1.1.1.1"});
    setTray(9, 0, 0);
    s->checkPreBlock();
    Block* square = s->trayBlocks()[0];
    ASSERT_TRUE(square->gray);
    std::vector<pf::Vec2> fingers;
    for (int r = 0; r < 8; ++r)
        fingers.push_back(fingerFor(0, s->cellCenters()[r][r]));
    h.down(*PlayScreenProbe(*s).slotWorldPosition(0));
    ASSERT_EQ(s->holdBlock(), square);
    EXPECT_EQ(square->cells[4][1]->getColor(), UBlock::LOOK_TRAY) << "a gray piece keeps its plain look";
    for (const pf::Vec2 finger : fingers) {
        h.move(finger);
        EXPECT_FALSE(s->trayPreviews()[0]->isVisible());
    }
    h.cancel();
}

TEST_F(PlayScreen, PlacingTheLastPieceDealsANewTrayBeforeTheGameOverTest) {
    setTray(0, EMPTY, EMPTY);
    const int refills = PlaySceneTestAccess::refillCount(*s);
    dragTo(0, 4, 4);
    ASSERT_NE(s->board()[4][4], nullptr);
    EXPECT_EQ(PlaySceneTestAccess::refillCount(*s), refills + 1);
    for (const Block* b : s->trayBlocks())
        EXPECT_NE(b, nullptr);
    h.advance(1.0f);
    EXPECT_EQ(s->playState(), rules::PLAYING);
}

TEST_F(PlayScreen, StateDumpAndScriptProbeDescribeTheScreen) {
    setBoard(
        {"1.......", "........", "........", "........", "........", "........", "........", ".......6"});
    setTray(24, EMPTY, 30);
    PlaySceneTestAccess::setScore(*s, 1234);
    PlaySceneTestAccess::setBestScore(*s, 5678);
    PlaySceneTestAccess::setCombo(*s, 2);
    pf::DumpWriter out;
    out.beginObject();
    s->writeDump(out);
    out.endObject();
    rapidjson::Document doc;
    ASSERT_FALSE(doc.Parse(out.text().c_str()).HasParseError()) << out.text();
    const auto& board = doc["board"];
    ASSERT_EQ(board.Size(), 8u);
    EXPECT_EQ(board[0][0].GetInt(), 16);
    EXPECT_EQ(board[7][7].GetInt(), 66);
    EXPECT_TRUE(board[0][1].IsNull());
    EXPECT_EQ(doc["tray"][0].GetInt(), 24);
    EXPECT_TRUE(doc["tray"][1].IsNull());
    EXPECT_EQ(doc["tray"][2].GetInt(), 30);
    EXPECT_EQ(doc["score"].GetInt(), 1234);
    EXPECT_EQ(doc["bestScore"].GetInt(), 5678);
    EXPECT_EQ(doc["combo"].GetInt(), 2);
    EXPECT_EQ(doc["playState"].GetInt(), rules::PLAYING);
    EXPECT_TRUE(doc["heldSlot"].IsNull());
    EXPECT_TRUE(doc["ghost"].IsNull());
    EXPECT_FALSE(doc["hintBlocked"].GetBool());
    EXPECT_EQ(doc["refillCount"].GetInt(), 0);
    EXPECT_GE(doc["idleTime"].GetDouble(), 0.0);

    EXPECT_EQ(*PlayScreenProbe(*s).cellWorldPosition(0, 0), pf::Vec2(64 + 53.5f, 1500 - 53.5f));
    EXPECT_FALSE(PlayScreenProbe(*s).cellWorldPosition(8, 0));
    EXPECT_FALSE(PlayScreenProbe(*s).cellWorldPosition(0, -1));
    EXPECT_FALSE(PlayScreenProbe(*s).slotWorldPosition(3));
    EXPECT_EQ(*PlayScreenProbe(*s).slotWorldPosition(1), s->trayAnchors()[1])
        << "an empty slot answers its anchor";
    EXPECT_FALSE(PlayScreenProbe(*s).draggedPieceOrigin());

    // A drop leaves its save and its check pending; five idle seconds later a hint shows.
    setBoard({"1111111."});
    setTray(0, 0, EMPTY);
    dragTo(0, 4, 4);
    auto dumped = [&] {
        pf::DumpWriter w;
        w.beginObject();
        s->writeDump(w);
        w.endObject();
        rapidjson::Document d;
        d.Parse(w.text().c_str());
        return d;
    };
    rapidjson::Document after = dumped();
    std::vector<std::string> pending;
    for (const auto& t : after["timers"].GetArray())
        pending.push_back(t.GetString());
    EXPECT_NE(std::find(pending.begin(), pending.end(), "saveGameData"), pending.end());
    EXPECT_NE(std::find(pending.begin(), pending.end(), "checkGameOver1036"), pending.end());
    EXPECT_FLOAT_EQ(after["idleTime"].GetFloat(), 0);
    h.advance(5.1f);
    after = dumped();
    ASSERT_TRUE(after["ghost"].IsObject());
    EXPECT_EQ(after["ghost"]["slot"].GetInt(), 1);
    EXPECT_EQ(after["ghost"]["row"].GetInt(), 0);
    EXPECT_EQ(after["ghost"]["column"].GetInt(), 7);
    EXPECT_TRUE(after["hintBlocked"].GetBool());
    pending.clear();
    for (const auto& t : after["timers"].GetArray())
        pending.push_back(t.GetString());
    EXPECT_EQ(pending, (std::vector<std::string>{"showloading", "showStar"}))
        << "only the screen's own: the loading-ad poll and the sparkle";
}

TEST_F(PlayScreen, ReleaseWhereOnlyThePerCellTestSaysItFitsSendsThePieceBack) {
    // A lying five-bar a hair left of a grid line: its cells, mapped one by one, can round into
    // the next column while its origin still maps to this one. Search for such a spot.
    setBoard({"", "", "", "....1..."});
    setTray(30, 0, 0);
    Block* piece = s->trayBlocks()[0];
    std::optional<pf::Vec2> spot;
    for (int c = 2; c <= 6 && !spot; ++c) {
        const pf::Vec2 centre = s->cellCenters()[3][c];
        float x = centre.x + 53.5f; // the right edge of column c
        for (int step = 0; step < 64 && !spot; ++step, x = std::nextafter(x, 0.0f)) {
            const pf::Vec2 p{x, centre.y};
            const MapVec2 m = s->convertToMapPosition(p);
            if (s->canDropBlock(piece, p) && !piece_fit::atCell(s->model().bits(), piece, m.y, m.x)) spot = p;
        }
    }
    if (!spot) GTEST_SKIP() << "the two tests agree everywhere on this board geometry";

    const auto before = boardRows();
    h.down(*PlayScreenProbe(*s).slotWorldPosition(0));
    ASSERT_EQ(s->holdBlock(), piece);
    piece->setPosition(*spot);
    h.up(*spot);
    EXPECT_EQ(s->holdBlock(), nullptr);
    EXPECT_EQ(s->trayBlocks()[0], piece) << "still in the tray";
    EXPECT_FALSE(piece->lifted);
    EXPECT_EQ(s->scoreBoard().pending(), 0) << "no turn was scored";
    EXPECT_TRUE(played("res/sound/Block_Misplacing_Sound.mp3"));
    EXPECT_EQ(boardRows(), before);
}

// The window changes shape mid-game, a piece on its way back to its slot: the board, its cells and
// the tray follow the layout's pins, and a drag lands on the cell drawn under it.
TEST_F(PlayScreen, ResizedWindowMovesTheBoardAndTheTrayWithTheLayout) {
    setBoard({"1.......", "", "", "", "", "", "", ".......2"});
    setTray(0, 1, 2);
    const pf::Vec2 oldCorner = s->cellCenters()[0][0];
    h.down(*PlayScreenProbe(*s).slotWorldPosition(2));
    h.up(*PlayScreenProbe(*s).slotWorldPosition(2)); // goes back to its slot: the slide is under way
    ASSERT_NE(s->trayBlocks()[2]->numberOfRunningActions(), 0u);

    h.director().setFrameSize({984, 2132});
    pf::Node* corner = pf::findNode(s, "top_left");
    ASSERT_NE(corner, nullptr);
    const pf::Vec2 topLeft = corner->worldPosition();
    ASSERT_NE(topLeft + pf::Vec2(53.5f, -53.5f), oldCorner) << "this size should move the board";
    EXPECT_EQ(s->cellCenters()[0][0], topLeft + pf::Vec2(53.5f, -53.5f));
    EXPECT_EQ(s->frame().left, topLeft.x);
    EXPECT_EQ(s->frame().top, topLeft.y);
    EXPECT_EQ(s->board()[0][0]->position(), s->cellCenters()[0][0]);
    EXPECT_EQ(s->board()[7][7]->position(), s->cellCenters()[7][7]);
    for (int slot = 0; slot < GameScene::TRAY_SLOTS; ++slot) {
        SCOPED_TRACE(slot);
        pf::Node* anchor = pf::findNode(s, "preBlock" + std::to_string(slot));
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(s->trayAnchors()[slot], anchor->worldPosition());
        Block* piece = s->trayBlocks()[slot];
        EXPECT_EQ(piece->position(),
                  s->trayHomePosition(slot, piece->getColumnCount(), piece->getRowCount()));
    }
    h.advance(0.2f);
    Block* returned = s->trayBlocks()[2];
    EXPECT_EQ(returned->position(), returned->homePosition) << "the slide ends at the new slot";
    EXPECT_EQ(returned->cells[4][2]->getColor(), UBlock::LOOK_TRAY) << "and the piece is at rest there";
    EXPECT_EQ(returned->cells[4][2]->scale(), 1.0f);

    dragTo(1, 4, 5); // a lying domino: columns 4 and 5
    EXPECT_NE(s->board()[4][4], nullptr);
    EXPECT_NE(s->board()[4][5], nullptr);
    h.advance(0.1f);
    EXPECT_EQ(s->board()[4][5]->position(), s->cellCenters()[4][5]);
}
