#include "board/saved_game.hpp"

#include "board/rules/bitboard.hpp"
#include "board/rules/tray_rules.hpp"
#include "pieces/rules/shapes.hpp"
#include "platform/base/bounded_json.hpp"
#include "platform/base/context.hpp"
#include "platform/base/file_writer.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"

#include <cstdint>
#include <cstdio>
#include <map>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace savedgame {
namespace {

// fromModel takes fixed arrays of 3 shapes and 64 codes and walks them with these constants, so a
// larger tray or board would index past their ends.
constexpr int BOARD_SIZE = rules::kBoardSize;
constexpr int TRAY_SLOTS = rules::kTraySlots;
constexpr int SHAPE_COUNT = rules::kShapeCount;
constexpr int MAX_CODE = 99; // type digit and look digit

using Value = rapidjson::Value;

// How one integer member of an entry reads.
enum class Member { Read, Missing, Bad };

// Zeroes `out` before looking, so a missing member already holds its default and Missing serves
// only for the count.
Member intMember(const Value& entry, const char* name, int& out) {
    out = 0;
    const auto it = entry.FindMember(name);
    if (it == entry.MemberEnd()) return Member::Missing;
    if (!it->value.IsInt()) return Member::Bad;
    out = it->value.GetInt();
    return Member::Read;
}

// Reads the named members of an object entry; false when the entry must be dropped.
template <std::size_t N>
bool readEntry(const Value& entry, const char* const (&names)[N], int (&values)[N], ReadResult& r) {
    // FindMember may be called only on an object, so this test precedes every lookup.
    if (!entry.IsObject()) return false;
    int defaulted = 0;
    for (std::size_t i = 0; i < N; ++i) {
        const Member m = intMember(entry, names[i], values[i]);
        if (m == Member::Bad) return false;
        defaulted += m == Member::Missing;
    }
    // Added only once all members have read, so an entry with a bad member leaves the count alone.
    // A cell entry {"row":2} adds 2.
    r.defaulted += defaulted;
    return true;
}

// The pointer leads into `root`, so it is good only while the document lives.
const Value* arrayMember(const Value& root, const char* name) {
    const auto it = root.FindMember(name);
    return it != root.MemberEnd() && it->value.IsArray() ? &it->value : nullptr;
}

void readBoards(const Value& boards, ReadResult& r) {
    static const char* const names[] = {"color", "row", "column"};
    bool filled[BOARD_SIZE][BOARD_SIZE] = {};
    for (const Value& entry : boards.GetArray()) {
        int v[3];
        if (!readEntry(entry, names, v, r)) {
            ++r.dropped;
            continue;
        }
        const auto [color, row, column] = v;
        const bool onBoard = row >= 0 && row < BOARD_SIZE && column >= 0 && column < BOARD_SIZE;
        // The range tests come first because filled[row][column] may be read only with indexes
        // inside the board.
        if (!onBoard || color < 0 || color > MAX_CODE || filled[row][column]) {
            ++r.dropped;
            continue;
        }
        filled[row][column] = true;
        r.game.boards.push_back({color, row, column});
    }
}

void readBlocks(const Value& blocks, ReadResult& r) {
    static const char* const names[] = {"indexBlock", "preIndex"};
    bool filled[TRAY_SLOTS] = {};
    for (const Value& entry : blocks.GetArray()) {
        int v[2];
        if (!readEntry(entry, names, v, r)) {
            ++r.dropped;
            continue;
        }
        const auto [shape, slot] = v;
        if (shape < 0 || shape >= SHAPE_COUNT || slot < 0 || slot >= TRAY_SLOTS || filled[slot]) {
            ++r.dropped;
            continue;
        }
        // Set only for an entry that is kept, so an invalid one does not block a later valid one
        // for the same slot.
        filled[slot] = true;
        r.game.blocks.push_back({shape, slot});
    }
}

} // namespace

SavedGame fromModel(const std::array<int, 3>& trayShapes, const std::array<int, 64>& cellCodes) {
    SavedGame game;
    for (int s = 0; s < TRAY_SLOTS; ++s)
        if (trayShapes[s] >= 0) game.blocks.push_back({trayShapes[s], s});
    for (int r = 0; r < BOARD_SIZE; ++r)
        for (int c = 0; c < BOARD_SIZE; ++c)
            if (const int code = cellCodes[r * BOARD_SIZE + c]; code >= 0)
                game.boards.push_back({code, r, c});
    return game;
}

SavedGame fromModel(const rules::PlayModel& model) {
    std::array<int, 3> shapes{};
    for (int s = 0; s < TRAY_SLOTS; ++s)
        shapes[s] = model.slots[s].filled() ? model.slots[s].shapeId : -1;
    // Rows follow one another: row 2, column 3 goes to index 2 * 8 + 3 = 19, and the other
    // overload reads it back by the same formula.
    std::array<int, 64> codes{};
    for (int r = 0; r < BOARD_SIZE; ++r)
        for (int c = 0; c < BOARD_SIZE; ++c)
            codes[r * BOARD_SIZE + c] = model.occupied(r, c) ? model.cells[r][c] : -1;
    return fromModel(shapes, codes);
}

std::string toText(const SavedGame& game) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("blocks");
    w.StartArray();
    for (const Piece& p : game.blocks) {
        w.StartObject();
        w.Key("indexBlock");
        w.Int(p.indexBlock);
        w.Key("preIndex");
        w.Int(p.preIndex);
        w.EndObject();
    }
    w.EndArray();
    w.Key("boards");
    w.StartArray();
    for (const Cell& c : game.boards) {
        w.StartObject();
        w.Key("color");
        w.Int(c.color);
        w.Key("row");
        w.Int(c.row);
        w.Key("column");
        w.Int(c.column);
        w.EndObject();
    }
    w.EndArray();
    w.EndObject();
    // Copied out by length, as the buffer's memory ends with this function.
    return {buffer.GetString(), buffer.GetSize()};
}

ReadResult fromText(std::string_view text) {
    ReadResult r;
    // Bounded like every file the game reads: no nesting can exhaust the stack.
    rapidjson::Document doc;
    std::string why;
    if (!pf::json::parseBounded(text, doc, why)) {
        pf::Log::write("saved game not read: " + why);
        return r;
    }
    if (!doc.IsObject()) return r;
    // Set before the arrays are looked up, so {} counts as parsed with an empty game, unlike text
    // that fails to parse.
    r.parsed = true;
    if (const Value* boards = arrayMember(doc, "boards")) readBoards(*boards, r);
    if (const Value* blocks = arrayMember(doc, "blocks")) readBlocks(*blocks, r);
    return r;
}

std::string summary(std::string_view text) {
    std::uint64_t hash = 0xcbf29ce484222325u; // FNV-1a
    // Where char is signed, a byte above 127 would sign-extend into the hash's high bits; the cast
    // prevents that. Empty text leaves the start value unchanged.
    for (const char c : text)
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3u;
    // The longest line is 20 digits, 8 characters of " bytes, " and 16 hex digits, 44 in all, so
    // it fits with its terminator.
    char out[64];
    std::snprintf(out, sizeof out, "%zu bytes, %016llx", text.size(), static_cast<unsigned long long>(hash));
    return out;
}

bool saveGameData(const std::string& path, const SavedGame& game) {
    return pf::Files::writeAtomically(path, toText(game));
}

std::optional<ReadResult> readGameData(const std::string& path) {
    const pf::Files& files = pf::Files::instance();
    if (!files.exists(path)) return std::nullopt;
    // A file that is there but cannot be read restores nothing, like one that does not parse.
    const std::optional<std::string> text = files.read(path);
    ReadResult read = text ? fromText(*text) : ReadResult{};
    if (read.dropped > 0)
        pf::Log::printf("saved game: %d entries of %s left out", read.dropped, path.c_str());
    return read;
}

namespace {

// The play screens' saves, all on the game thread (the writer's answers come back on it).
struct Saves {
    std::map<std::string, std::string> kept; // path -> the newest text, until its file has it
    bool failing = false;                    // a failure was logged and no save has landed since
    bool toDisk = true;
};

// Reset with the base services, after the screens' last saves have been made.
Saves& saves() {
    return pf::Context::value<Saves>(pf::Context::Stage::base);
}

void landed(const std::string& path, const std::string& text, bool ok) {
    Saves& s = saves();
    if (ok) {
        // A newer save may be kept already; only the one that landed leaves memory.
        if (auto it = s.kept.find(path); it != s.kept.end() && it->second == text) s.kept.erase(it);
        if (s.failing) pf::Log::write("saved game: written again to " + path);
        s.failing = false;
        return;
    }
    if (s.failing) return;
    s.failing = true;
    pf::Log::error("saved game: cannot write " + path +
                   "; progress cannot be kept: the game goes on in memory and is lost when the game ends");
}

} // namespace

void save(const std::string& path, const SavedGame& game) {
    Saves& s = saves();
    std::string text = toText(game);
    pf::FileWriter& writer = pf::FileWriter::instance();
    // At most one save in flight. Saves come far apart next to a write's few milliseconds, so
    // this rarely waits.
    writer.flush();
    // Logged before the write, so a run killed mid-write can be checked against what it meant.
    pf::Log::write("saved game: " + summary(text));
    s.kept[path] = text;
    if (!s.toDisk) return;
    writer.write(path, text, [path, text](bool ok) { landed(path, text, ok); });
}

void settle(const std::string& path) {
    pf::FileWriter::instance().flush();
    if (saves().toDisk) pf::Files::removeStaleTemporaries(path, STALE_TEMPORARY_S);
}

bool stored(const std::string& path) {
    pf::FileWriter::instance().flush();
    return saves().kept.contains(path) || pf::Files::instance().exists(path);
}

std::optional<ReadResult> load(const std::string& path) {
    pf::FileWriter::instance().flush();
    const Saves& s = saves();
    if (auto it = s.kept.find(path); it != s.kept.end()) return fromText(it->second);
    return readGameData(path);
}

void setWritesToDisk(bool on) {
    saves().toDisk = on;
}

} // namespace savedgame
