#pragma once
// The one way the game parses JSON it reads from files or the host: sprite sheets, layouts and
// timelines, saved games, tutorial boards. The parse never recurses (rapidjson's iterative
// parser) and refuses, before building anything deeper, a document nested deeper than a limit, so
// no file can exhaust the stack here or in code that later walks the tree recursively. Text must
// be valid UTF-8; a UTF-8 byte-order mark is skipped; anything after the value is an error.
//
//     rapidjson::Document doc;
//     std::string why;
//     if (!pf::json::parseBounded(text, doc, why)) Log::error("saved game " + file + ": " + why);
//
// On failure `doc` is left null and `error` says what and where ("not valid JSON at byte 12
// (Missing a comma...)", "nested deeper than 64 levels at byte 70", "too large (3000000 bytes)").

#include <cstddef>
#include <rapidjson/document.h>
#include <string>
#include <string_view>

namespace pf::json {

// Our deepest file (a layout tree) nests about fifteen levels; 64 leaves room and stays far from
// what a recursive walk over the result could not handle.
inline constexpr int MAX_DEPTH = 64;
// Ours are tens of kilobytes.
inline constexpr std::size_t MAX_BYTES = 2u << 20;

struct Limits {
    int maxDepth = MAX_DEPTH; // arrays and objects open at once
    std::size_t maxBytes = MAX_BYTES;
};

bool parseBounded(std::string_view text, rapidjson::Document& doc, std::string& error, Limits limits = {});

} // namespace pf::json
