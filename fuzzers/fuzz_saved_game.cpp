// libFuzzer entry: any bytes as a saved game. Whatever the reader keeps must lie on the board, in
// the tray and in the catalogue, fill no place twice, and come back unchanged from its own text.
// Seeds: assets/guide/*.json

#include "board/saved_game.hpp"
#include "platform/base/log.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool ready = [] {
        pf::Log::setQuiet(true);
        return true;
    }();
    (void)ready;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const savedgame::ReadResult read = savedgame::fromText(bytes);

    bool cells[8][8] = {}, slots[3] = {};
    for (const savedgame::Cell& c : read.game.boards) {
        if (c.row < 0 || c.row > 7 || c.column < 0 || c.column > 7 || cells[c.row][c.column]) std::abort();
        cells[c.row][c.column] = true;
    }
    for (const savedgame::Piece& p : read.game.blocks) {
        if (p.preIndex < 0 || p.preIndex > 2 || p.indexBlock < 0 || p.indexBlock > 30 || slots[p.preIndex])
            std::abort();
        slots[p.preIndex] = true;
    }
    if (!read.parsed && !(read.game == savedgame::SavedGame{})) std::abort();

    const savedgame::ReadResult again = savedgame::fromText(savedgame::toText(read.game));
    if (!again.parsed || again.dropped != 0 || again.defaulted != 0 || !(again.game == read.game))
        std::abort();
    return 0;
}
