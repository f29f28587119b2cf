#pragma once
// The play screen as a scripted run's state dump shows it, for the bots: the board as a bitboard,
// the tray's shapes and the counters, with the dump's JSON kept for what a test reads beyond that.

#include "board/rules/bitboard.hpp"
#include "support/read_file.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sstream>
#include <string>
#include <vector>

namespace desktop_test {

struct PlayDump {
    rules::Bitboard board = 0;
    std::vector<int> tray; // shape per slot, -1 for an empty slot
    long long score = 0;
    int playState = 0;
    rapidjson::Document doc; // the whole dump; doc["screen"] is the play screen's part
};

// A failure is added when the file is no dump of a play screen (then the board is empty).
inline PlayDump readPlayDump(const std::string& file) {
    const std::string text = testing_support::readFile(file);
    PlayDump s;
    s.doc.Parse(text.c_str());
    if (s.doc.HasParseError() || !s.doc.IsObject() || !s.doc.HasMember("screen") ||
        !s.doc["screen"].HasMember("board")) {
        ADD_FAILURE() << "no play screen in the dump:\n" << text;
        s.doc.SetObject();
        return s;
    }
    const auto& screen = s.doc["screen"];
    for (rapidjson::SizeType row = 0; row < screen["board"].Size(); ++row)
        for (rapidjson::SizeType col = 0; col < screen["board"][row].Size(); ++col)
            if (!screen["board"][row][col].IsNull()) s.board |= rules::cellBit(int(row), int(col));
    for (const auto& slot : screen["tray"].GetArray())
        s.tray.push_back(slot.IsNull() ? -1 : slot.GetInt());
    s.score = screen["score"].GetInt64();
    s.playState = screen["playState"].GetInt();
    return s;
}

} // namespace desktop_test
