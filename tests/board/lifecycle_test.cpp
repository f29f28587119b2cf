// A visit to the real play screen: the saved game resumed (and what a damaged file restores), a
// new game when none is stored, the keys read and written, leaving before the save; and the hooks
// the two modes fill, called by the shared turn at their moments.

#include "board/keys.hpp"
#include "board/saved_game.hpp"
#include "board/script_probe.hpp"
#include "platform/base/audio.hpp"
#include "platform/base/file_writer.hpp"
#include "platform/base/files.hpp"
#include "platform/base/kvstore.hpp"
#include "platform/scene/layout.hpp"
#include "play_screen_fixture.hpp"
#include "support/corpora.hpp"
#include "support/read_file.hpp"

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

using namespace board_test;

namespace {

// Runs visits to the play screen against a real saved-game file and key store: a test writes the
// file or the keys, restarts the screen or changes scenes, and compares the board, tray, score and
// file that result. Visit feeds file texts to the fixture's screen through resume. Hooks runs a
// PlayScene subclass that logs which mode hooks the shared turn calls, and in what order. Saves
// made outside a frame may still be queued, so a test reads the file through savedText, which
// flushes the writer first.
std::string savedPath() {
    return pf::Files::instance().writableDir() + "qrnblockgame.json";
}

std::string savedText() {
    pf::FileWriter::instance().flush(); // the saves made outside a frame land first
    return testing_support::readFile(savedPath());
}

// Replaces the whole file. The temporary stream closes at the end of the statement, so the text is
// written out before the next restart reads it.
void writeSaved(const std::string& text) {
    std::ofstream(savedPath(), std::ios::binary | std::ios::trunc) << text;
}

using Cells = std::map<std::pair<int, int>, int>; // (row, column) -> data code

// Reads the model and checks on the way that the block standing in each occupied cell carries the
// same code, so one comparison covers both. Occupancy decides what is listed, not the code: a cell
// of code 0 is included.
Cells boardCells(const PlayScene& s) {
    Cells cells;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (s.model().occupied(r, c)) {
                cells[{r, c}] = s.model().cells[r][c];
                EXPECT_EQ(s.board()[r][c]->originData, s.model().cells[r][c]);
            }
    return cells;
}

// Gives one entry for each slot, in slot order, with EMPTY for a null block: {EMPTY, 12, 30} is a
// tray whose slot 0 is free.
std::vector<int> trayShapes(const PlayScene& s) {
    std::vector<int> shapes;
    for (const Block* b : s.trayBlocks())
        shapes.push_back(b ? b->shapeId : EMPTY);
    return shapes;
}

class Visit : public PlayScreen {
protected:
    // Resumes `text` as the saved game, as a visit with an unfinished game stored does.
    void resume(const std::string& text) {
        writeSaved(text);
        // With this key true, restart would deal a new game and ignore the file.
        keys::set(keys::isNewGame, false);
        s->restart();
    }
};

} // namespace

// A missing column reads as 0, so the entry with only row 7 lands at (7, 0). In the third case
// shape 31, slot 3, row 8 and column -1 are out of range. Of two entries for one place the first
// wins: shape 4 keeps slot 0 against shape 5, and code 26 keeps (1, 1) against 36.
TEST_F(Visit, ResumedFileRestoresWhatItCanAndAnEmptyTrayIsDealtAndSaved) {
    struct Case {
        const char* what;
        const char* text;
        Cells board;
        std::vector<int> tray; // EMPTY throughout: a new tray was dealt
    } cases[] = {
        {"cells keep their codes, pieces their shapes and slots",
         R"({"blocks":[{"indexBlock":12,"preIndex":1},{"indexBlock":30,"preIndex":2}],)"
         R"("boards":[{"color":36,"row":7,"column":0},{"color":26,"row":0,"column":7}]})",
         {{{7, 0}, 36}, {{0, 7}, 26}},
         {EMPTY, 12, 30}},
        {"an entry without color is a cell of code 0",
         R"({"blocks":[{"indexBlock":9,"preIndex":2}],"boards":[{"row":2,"column":3},{"color":46,"row":7}]})",
         {{{2, 3}, 0}, {{7, 0}, 46}},
         {EMPTY, EMPTY, 9}},
        {"entries off the board, the tray or the catalogue, and repeats, are dropped",
         R"({"blocks":[{"indexBlock":31,"preIndex":0},{"indexBlock":3,"preIndex":3},{"indexBlock":4,"preIndex":0},)"
         R"({"indexBlock":5,"preIndex":0}],"boards":[{"color":16,"row":8,"column":0},{"color":16,"row":0,)"
         R"("column":-1},{"color":26,"row":1,"column":1},{"color":36,"row":1,"column":1}]})",
         {{{1, 1}, 26}},
         {4, EMPTY, EMPTY}},
        {"text that is not JSON", R"({"blocks":[{"indexBlock":1)", {}, {EMPTY, EMPTY, EMPTY}},
        {"a board and no tray",
         R"({"blocks":[],"boards":[{"color":16,"row":3,"column":3}]})",
         {{{3, 3}, 16}},
         {EMPTY, EMPTY, EMPTY}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        resume(c.text);
        EXPECT_EQ(boardCells(*s), c.board);
        // Three EMPTY slots mark the cases in which no piece came out of the file. The case does
        // not fix what is dealt then, so the new tray is checked through the saved file and not
        // against given shapes.
        if (c.tray == std::vector<int>{EMPTY, EMPTY, EMPTY}) {
            EXPECT_EQ(dealtShapes().size() > 0, true);
            EXPECT_EQ(PlaySceneTestAccess::refillCount(*s), 1) << "dealt as a refill";
            EXPECT_EQ(savedgame::fromText(savedText()).game, savedgame::fromModel(s->model()))
                << "and saved at once";
            EXPECT_EQ(savedgame::fromText(savedText()).game.blocks.size(), 3u);
        } else {
            EXPECT_EQ(trayShapes(*s), c.tray);
            EXPECT_EQ(PlaySceneTestAccess::refillCount(*s), 0);
        }
        // Long enough for the check that ends an unplayable game about a quarter second after
        // entering.
        h.advance(0.5f);
        EXPECT_EQ(s->playState(), rules::PLAYING);
    }
}

// A store that cannot be read starts empty, so "isNewGame" reads its default; the saved game beside
// it is resumed all the same (not the tutorial, and never a new game saved over it).
TEST_F(Visit, AStoreThatCannotBeReadStillResumesTheSavedGame) {
    namespace fs = std::filesystem;
    const std::string store = pf::Files::instance().writableDir() + "store.sqlite";
    const std::string game = R"({"blocks":[{"indexBlock":12,"preIndex":1}],)"
                             R"("boards":[{"color":36,"row":7,"column":0},{"color":26,"row":0,"column":7}]})";
    struct Case {
        const char* what;
        std::function<void()> damage;
    } cases[] = {
        {"garbage", [&] { std::ofstream(store, std::ios::trunc) << std::string(5000, 'x'); }},
        {"zero length", [&] { std::ofstream(store, std::ios::trunc); }},
        {"a directory in its place", [&] { fs::remove(store), fs::create_directory(store); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSaved(game);
        // The open store is dropped before its file is touched, so that the restart opens the
        // damaged one. The -wal and -shm files that SQLite keeps beside a database go as well, so
        // that nothing of the old content can return through them.
        pf::KeyValueStore::resetInstance();
        for (const char* side : {"-wal", "-shm"})
            fs::remove(store + side);
        c.damage();
        s->restart();
        EXPECT_EQ(PlaySceneTestAccess::startedAs(*s), GameStart::Resumed);
        EXPECT_FALSE(s->noviceGuide()) << "no tutorial over the player's game";
        EXPECT_EQ(boardCells(*s), (Cells{{{7, 0}, 36}, {{0, 7}, 26}}));
        EXPECT_EQ(trayShapes(*s), (std::vector<int>{EMPTY, 12, EMPTY}));
        h.advance(1);
        EXPECT_EQ(savedText(), game) << "nothing was saved over it";
        // Clears the way for the next case. The last case leaves a directory at this path, and
        // remove_all takes that as well as a plain file.
        pf::KeyValueStore::resetInstance();
        fs::remove_all(store);
    }
}

// Outside JSON of every kind as the saved game: the screen restores what fits, never anything off
// the board or the tray, and always has a tray to play.
TEST_F(Visit, EveryFileOfTheJsonTestSuiteResumesIntoAPlayableGame) {
    const std::filesystem::path dir = testing_support::jsonTestSuiteDir();
    ASSERT_TRUE(std::filesystem::is_directory(dir));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        SCOPED_TRACE(entry.path().filename().string());
        resume(testing_support::readFile(entry.path()));
        // Block nodes are counted on the layer itself, apart from the model. A node left from the
        // file before, or added for an entry the model dropped, would make the two counts differ.
        int children = 0;
        for (const auto& child : s->boardLayer()->children())
            children += dynamic_cast<const UBlock*>(child.get()) != nullptr;
        ASSERT_EQ(children, int(boardCells(*s).size())) << "every cell on the board is in the model";
        ASSERT_FALSE(s->model().trayEmpty());
        ++files;
    }
    // Without this, an empty or incomplete directory would let the loop pass having tested next to
    // nothing.
    EXPECT_GT(files, 300);
}

TEST_F(Visit, ResumedGameWithNoPlaceForAnyPieceEndsAfterAQuarterSecond) {
    resume(
        R"({"blocks":[{"indexBlock":9,"preIndex":0},{"indexBlock":24,"preIndex":1}],"boards":[)"
        R"({"color":16,"row":0,"column":1},{"color":16,"row":1,"column":0},{"color":16,"row":1,"column":2},)"
        R"({"color":16,"row":2,"column":1}]})"); // fits still: the check passes
    h.advance(0.5f);
    EXPECT_EQ(s->playState(), rules::PLAYING);

    // Fills the cells whose row plus column is odd: row 0 takes columns 1, 3, 5 and 7, row 1 takes
    // 0, 2, 4 and 6. No line is full, and the free cells touch only at their corners, so a piece
    // that needs two neighbouring cells fits nowhere.
    std::string cells;
    for (int r = 0; r < 8; ++r)
        for (int c = (r + 1) % 2; c < 8; c += 2)
            cells += std::string(cells.empty() ? "" : ",") + R"({"color":16,"row":)" + std::to_string(r) +
                     R"(,"column":)" + std::to_string(c) + "}";
    resume(R"({"blocks":[{"indexBlock":9,"preIndex":0},{"indexBlock":24,"preIndex":1}],"boards":[)" + cells +
           "]}");
    // The two steps close in on the moment from both sides: still playing at 0.22 s, over by 0.29
    // s.
    h.advance(0.22f);
    EXPECT_EQ(s->playState(), rules::PLAYING);
    h.advance(0.07f);
    EXPECT_EQ(s->playState(), rules::GAME_OVER) << "0.26 s after entering";
}

TEST_F(Visit, NewGameWhenNoneIsStoredAndTheKeysAtTheirMoments) {
    // The fixture's first visit ran on a fresh store.
    EXPECT_FALSE(keys::get(keys::isNewGame)) << "a new game was dealt";
    EXPECT_EQ(keys::get(keys::curLevel11), 1) << "the first game was reported";
    EXPECT_EQ(s->score(), 0);
    EXPECT_EQ(s->scoreBoard().best(), 0);
    EXPECT_EQ(s->gameCount(), 1);
    EXPECT_EQ(savedgame::fromText(savedText()).game, savedgame::fromModel(s->model())) << "saved at once";

    struct Case {
        const char* what;
        bool isNewGame;
        bool file;
    } cases[] = {
        {"\"isNewGame\" false and no file", false, false},
        {"\"isNewGame\" true: the file is ignored", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(savedPath());
        if (c.file) writeSaved(R"({"blocks":[],"boards":[{"color":16,"row":3,"column":3}]})");
        keys::set(keys::isNewGame, c.isNewGame);
        // Two different values, neither of them zero, so that a score wiped by the new game or a
        // mix-up of the two keys would show.
        keys::set(keys::coin, 120);
        keys::set(keys::recordCoin, 300);
        s->restart();
        EXPECT_EQ(boardCells(*s), Cells{});
        EXPECT_EQ(dealtShapes().size() > 0, true);
        // The first tray of a new game is not a refill, unlike the tray dealt when a resumed file
        // yields no piece.
        EXPECT_EQ(PlaySceneTestAccess::refillCount(*s), 0);
        EXPECT_FALSE(keys::get(keys::isNewGame));
        EXPECT_EQ(savedgame::fromText(savedText()).game, savedgame::fromModel(s->model()));
        EXPECT_EQ(s->score(), 120) << "the score is read from \"coin\"";
        EXPECT_EQ(s->scoreBoard().best(), 300);
    }

    // Temporaries left by writes cut short go at the next start once they are a minute old; a
    // younger one may be another process's write in progress.
    namespace fs = std::filesystem;
    const std::string plain = savedPath() + ".tmp", old = savedPath() + ".tmp.999999.1",
                      young = savedPath() + ".tmp.999999.2";
    for (const std::string& temp : {plain, old, young})
        std::ofstream(temp) << "{\"blo";
    // The times are set after the writing, which would otherwise make the files new again. 61 s is
    // just past the minute, and the 50 s of the younger one leaves 10 s for the test to run. The
    // old and young names have the same form, so age alone separates them.
    for (const std::string& temp : {plain, old})
        fs::last_write_time(temp, fs::file_time_type::clock::now() - std::chrono::seconds(61));
    fs::last_write_time(young, fs::file_time_type::clock::now() - std::chrono::seconds(50));
    s->restart();
    EXPECT_FALSE(fs::exists(plain));
    EXPECT_FALSE(fs::exists(old));
    EXPECT_TRUE(fs::exists(young));
}

TEST_F(Visit, LeavingBeforeTheSaveKeepsTheGameAsLastSaved) {
    setBoard({"", "", "", "", "", "", "", "11111..."});
    setTray(0, 1, 9);
    s->saveGameData();
    const std::string before = savedText();
    dragTo(0, 4, 4);
    h.advance(0.1f);
    h.push(pf::Scene::create()); // within 0.15 s of the placement
    h.advance(0.5f);
    EXPECT_EQ(savedText(), before) << "the pending save went with the screen";
    EXPECT_FALSE(s->isScheduled("saveGameData")) << "cancelled, not only paused";
    // The layer still has children although the model is already empty: the two need not agree
    // while the screen is away.
    EXPECT_EQ(s->boardLayer()->children().size() > 0, true);
    EXPECT_EQ(s->model().bits(), 0u) << "the board is dropped while away";

    // The return takes the game from the file. The placement that was never saved is undone, so
    // shape 0 is back in slot 0 and the cells match the text read before the drag.
    s->initWithLevel(1);
    h.push(screen_);
    EXPECT_EQ(savedgame::fromModel(s->model()).boards, savedgame::fromText(before).game.boards);
    EXPECT_EQ(trayShapes(*s), (std::vector<int>{0, 1, 9}));
    h.advance(0.5f);
    EXPECT_EQ(savedText(), before);
}

TEST_F(Visit, AProgramEndingBeforeTheSaveWritesItAtOnce) {
    setBoard({"", "", "", "", "", "", "", "11111..."});
    setTray(0, 1, 9);
    s->saveGameData();
    const std::string before = savedText();
    dragTo(0, 4, 4);
    // Still within the 0.15 s before the delayed save, so the placement is in the model but not in
    // the file.
    h.advance(0.05f);
    PlayScene::savePendingGameOfRunningScene(); // SIGTERM, or the window closed
    EXPECT_NE(savedText(), before);
    EXPECT_EQ(savedgame::fromText(savedText()).game.boards, savedgame::fromModel(s->model()).boards);
    // The immediate write takes the place of the delayed one, which must not stay pending after
    // it.
    EXPECT_FALSE(s->isScheduled("saveGameData"));
}

namespace {

// A play screen whose mode hooks record their calls.
class HookedScreen : public PlayScene {
public:
    HookedScreen() : PlayScene(ModeProfile::classic()) {}
    std::string className() const override { return "HookedScreen"; }

    // The answers the hooks below give. A test sets them to make the tutorial due, to turn rotate
    // mode on, or to limit drops to one rectangle.
    bool rotate = false, due = false;
    std::optional<pf::Rect> target;
    std::vector<std::string> calls;
    bool dropSoundBeforeCommit = false;

protected:
    std::optional<pf::Rect> guideTarget() const override { return target; }
    void afterGuidedDrop() override { calls.push_back("afterGuidedDrop"); }
    bool tutorialDue() const override { return due; }
    // Besides logging the call, this turns the novice guide on. The tests that start this way
    // expect no save and no refill afterwards.
    void startTutorial() override {
        calls.push_back("startTutorial");
        setNoviceGuide(true);
    }
    bool rotateModeOn() const override { return rotate; }
    void onRotateTap() override { calls.push_back("onRotateTap"); }
    void onPressed() override { calls.push_back("onPressed"); }
    void onPressMoved(pf::Vec2) override { liftPress(); } // this mode lifts at the first move
    void onRotateDragStarted(int slot) override {
        calls.push_back("onRotateDragStarted " + std::to_string(slot));
    }
    void onRotateDragEnded() override { calls.push_back("onRotateDragEnded"); }
    // Sounds do not appear in calls, so the order of commit and drop sound has to be caught here,
    // by looking whether the sound is already in the audio record. Clearing rotate ends the mode,
    // so the rest of the drop runs with it off.
    void commitRotations() override {
        calls.push_back("commitRotations");
        const auto& fx = pf::Audio::record().effects;
        dropSoundBeforeCommit = std::find(fx.begin(), fx.end(), "res/sound/blockchoose.mp3") != fx.end();
        rotate = false;
    }
    void onGameBegins() override { calls.push_back("onGameBegins"); }
    void afterRestart() override { calls.push_back("afterRestart"); }
    void onDropFunnel() override { calls.push_back("onDropFunnel"); }
};

class Hooks : public testing::Test {
protected:
    // Sets the screen up but begins no game, so that a test can choose the hooks' answers before
    // start() runs the restart that asks for them.
    void SetUp() override {
        for (const char* sheet : {"res/csb/cube.plist", "res/csb/main.plist"})
            pf::SpriteFrameCache::instance().addSheet(sheet);
        screen = std::make_shared<HookedScreen>();
        ASSERT_TRUE(screen->setupLayout(pf::Layout::loadWithTimeline(screen->profile().rootLayout)));
        screen->initListener();
        h.run(screen);
        BlockFactory::getInstance().initWeightBlockGroup(1, 8);
        screen->initBoardGeometry();
    }
    void start() {
        screen->restart();
        h.advance(0.5f);
    }
    // Fills the slots directly, so a test does not depend on what the restart dealt. EMPTY clears
    // a slot.
    void deal(int a, int b, int c) {
        const int shapes[] = {a, b, c};
        for (int slot = 0; slot < 3; ++slot)
            shapes[slot] == EMPTY ? screen->clearSlot(slot) : screen->flushPreblock(slot, shapes[slot]);
        h.advance(0.35f);
    }
    // Call this only for a slot the probe can give a position for, since the result is
    // dereferenced.
    pf::Vec2 grab(int slot) { return *PlayScreenProbe(*screen).slotWorldPosition(slot); }
    void take(std::vector<std::string>& into) { into = std::exchange(screen->calls, {}); }

    testing_support::Harness h;
    std::shared_ptr<HookedScreen> screen;
};

} // namespace

TEST_F(Hooks, RestartAsksTheModeAtItsMoments) {
    screen->due = true;
    start();
    // The whole list is compared, so an extra hook call or another order fails too.
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"onGameBegins", "startTutorial", "afterRestart"}));
    EXPECT_TRUE(keys::get(keys::isNewGame)) << "the tutorial stores nothing";
    EXPECT_FALSE(std::filesystem::exists(savedPath()));
}

TEST_F(Hooks, TutorialTargetGatesThePreviewAndTheDropAndTheModeTakesTheSave) {
    screen->due = true;
    start();
    deal(EMPTY, 0, EMPTY);
    // Forgets the hooks called by the restart, leaving only those of the drags to compare at the
    // end.
    screen->calls.clear();
    screen->target = screen->cellRects()[5][3];
    Block* single = screen->trayBlocks()[1];
    const pf::Vec2 lifted = single->position() + pf::Vec2{0, 300};
    const pf::Vec2 at = grab(1);
    // A held block floats 300 above its slot position and follows the finger, so the finger
    // travels from its starting point by the cell's centre less the lifted position. For a block
    // resting at y 200 and a cell at y 700, the block is lifted to 500 and the finger goes up by
    // 200.
    auto fingerOver = [&](int row, int col) { return at + (screen->cellCenters()[row][col] - lifted); };

    h.down(at);
    h.move(fingerOver(4, 4));
    EXPECT_FALSE(screen->trayPreviews()[1]->isVisible()) << "outside the target: no preview";
    h.up(fingerOver(4, 4));
    EXPECT_EQ(screen->trayBlocks()[1], single) << "and no drop";
    h.advance(0.1f);

    h.down(at);
    // The refused block must be free to be picked up again, or the second drag would prove
    // nothing.
    ASSERT_EQ(screen->holdBlock(), single);
    h.move(fingerOver(5, 3));
    EXPECT_TRUE(screen->trayPreviews()[1]->isVisible());
    h.up(fingerOver(5, 3));
    EXPECT_TRUE(screen->model().occupied(5, 3));
    EXPECT_EQ(screen->calls, std::vector<std::string>{"afterGuidedDrop"}) << "no funnel in the tutorial";
    EXPECT_EQ(PlaySceneTestAccess::refillCount(*screen), 0) << "the tutorial deals its own trays";
    // Far longer than the 0.15 s delay of a save, so a missing file means that none was due, not
    // that it is still to come.
    h.advance(2);
    EXPECT_FALSE(std::filesystem::exists(savedPath())) << "nor is the game saved";
    EXPECT_EQ(screen->playState(), rules::PLAYING) << "nor checked";
}

// The shared part of the rotate mode's press; when a press becomes a drag is the classic screen's
// (tests/classic/rotate_test.cpp).
TEST_F(Hooks, RotateModeTapTurnsTheModeLiftsThePressAndADropCommits) {
    start();
    deal(1, 0, 9);
    screen->rotate = true;
    screen->calls.clear();
    Block* domino = screen->trayBlocks()[0];
    const pf::Vec2 home = domino->position();

    h.down(grab(0));
    EXPECT_FALSE(domino->lifted) << "held unlifted";
    // Time alone does not turn a press into a drag: held for 0.4 s without a move, it still ends
    // as a tap.
    h.advance(0.4f);
    h.up(grab(0));
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"onPressed", "onRotateTap"}));
    EXPECT_EQ(screen->holdBlock(), nullptr);
    EXPECT_EQ(domino->position(), home);
    screen->calls.clear();

    h.down(grab(0));
    // This screen lifts at the first move whatever its length, so 5 units are enough to start the
    // drag.
    h.move(grab(0) + pf::Vec2{5, 0});
    EXPECT_EQ(screen->calls, (std::vector<std::string>{"onPressed", "onRotateDragStarted 0"}));
    EXPECT_TRUE(domino->lifted);
    EXPECT_TRUE(PlaySceneTestAccess::rotateDragStarted(*screen));
    h.cancel();
    // Cancelling ends the drag state as well. The press below has to report its own
    // onRotateDragStarted.
    EXPECT_FALSE(PlaySceneTestAccess::rotateDragStarted(*screen));
    screen->calls.clear();
    h.advance(0.1f);

    // A drag in rotate mode that lands: the rotations are committed before the drop's sound.
    pf::Audio::record() = {};
    const pf::Vec2 at = grab(0);
    // The block is back home after the cancel, so its lifted position is home plus 300, and the
    // finger travels from there to the centre of cell (4, 4).
    const pf::Vec2 to = at + (screen->cellCenters()[4][4] - (home + pf::Vec2{0, 300}));
    h.down(at);
    // The first move lifts the press and starts the drag, and the second carries the lifted block
    // to its cell.
    h.move(at + pf::Vec2{0, 30});
    h.move(to);
    h.up(to);
    EXPECT_TRUE(screen->model().occupied(4, 4));
    // The drag ends first, then the rotations are committed, and the funnel hook comes last, when
    // the rotations are already settled.
    EXPECT_EQ(screen->calls,
              (std::vector<std::string>{"onPressed", "onRotateDragStarted 0", "onRotateDragEnded",
                                        "commitRotations", "onDropFunnel"}));
    EXPECT_FALSE(screen->dropSoundBeforeCommit);
}
