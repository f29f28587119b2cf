#pragma once
// The unfinished game on disk, and the tutorial boards, which share its format: compact JSON
// {"blocks":[{"indexBlock":shape,"preIndex":slot}...],"boards":[{"color":code,"row":r,"column":c}...]}.
// Only the tray's shapes and the board's cells are kept; scores and counters live in the key-value
// store. The text half is pure; the file half goes through the platform's files.
//
// Reading is forgiving, as a file from an older build or a damaged disk must never crash the game
// or put anything outside the board or the tray:
// - a member that is missing reads as 0;
// - an entry that is not an object, or whose member is not a 32-bit integer (a fraction, a string,
//   a number past int), is dropped;
// - an entry outside the board (row or column not 0..7), the tray (slot not 0..2), the catalogue
//   (shape not 0..30) or the two-digit data codes (color not 0..99) is dropped;
// - a cell or slot that an earlier entry already filled is dropped (the first one stays);
// - text that is not JSON, or whose root is not an object, restores nothing.

#include "board/rules/play_model.hpp"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace savedgame {

// One tray piece: its catalogue shape and its slot. Its colour is dealt anew on restore.
struct Piece {
    int indexBlock = 0;
    int preIndex = 0;
    bool operator==(const Piece&) const = default;
};

// One occupied board cell: its data code and where it is.
struct Cell {
    int color = 0;
    int row = 0;
    int column = 0;
    bool operator==(const Cell&) const = default;
};

struct SavedGame {
    std::vector<Piece> blocks; // in slot order when written by the game
    std::vector<Cell> boards;  // in row-major order when written by the game
    bool operator==(const SavedGame&) const = default;
};

// Builds the saved game of a board model: a shape per slot (negative for an empty slot) and a data
// code per cell, index row * 8 + column (negative for an empty cell: a cell of code 0 is a cell).
// Slot and row-major order follow.
SavedGame fromModel(const std::array<int, 3>& trayShapes, const std::array<int, 64>& cellCodes);
SavedGame fromModel(const rules::PlayModel& model);

// What a read kept, and how much of the text it had to pass over.
struct ReadResult {
    SavedGame game;
    bool parsed = false; // the text was JSON with an object at its root
    int dropped = 0;     // entries left out by the rules above
    int defaulted = 0;   // members that were missing and read as 0
};

// The compact text, members in the order of the format, no trailing newline.
std::string toText(const SavedGame& game);
ReadResult fromText(std::string_view text);

// Writes toText(game) whole through pf::Files::writeAtomically, on the calling thread. False when
// it could not be written; the previous file is then exactly as it was.
bool saveGameData(const std::string& path, const SavedGame& game);
// A full path (the saved game) or a resource name ("res/guide/guide0.json"); nullopt when there is
// no such file.
std::optional<ReadResult> readGameData(const std::string& path);

// ---- the saved game of a play screen -----------------------------------------------------------
// A play screen saves through these. The write goes to the file writer's thread, one save at a
// time: the previous save has landed before the next is announced in the log ("saved game: <summary>"),
// so a run killed at any moment loses at most the save it announced last. A save that cannot be
// written (a read-only or full folder) is kept in memory and the file is left as it was: a later
// visit in this run resumes the newest game, not the file's. The first failure of a run of them
// is logged once; the next save that lands ends the run.

// Queues the save and returns at once.
void save(const std::string& path, const SavedGame& game);
// Before a visit reads: the saves still queued land (so what is read is the newest), and what
// killed writers left beside the file goes once it is old (STALE_TEMPORARY_S).
void settle(const std::string& path);
// A game to resume: kept in memory, or a file there.
bool stored(const std::string& path);
// The newest game of `path`: the one kept in memory when its file could not be written, else the
// file's (readGameData).
std::optional<ReadResult> load(const std::string& path);
// Off: saves are kept in memory only and no file is touched (a second instance on the same folder,
// which plays but leaves the writing to the first). On by default and after the context's reset.
void setWritesToDisk(bool on);

// A temporary younger than this may be another process's write in progress.
inline constexpr double STALE_TEMPORARY_S = 60;

// A short line that tells saved texts apart: "<length> bytes, <64-bit FNV-1a hash in hex>".
std::string summary(std::string_view text);

} // namespace savedgame
