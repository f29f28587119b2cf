#pragma once
// Reading layout files: the shared parse with its limits and the checked readers of numbers,
// points and colours that the layout and timeline loaders use. Internal to those two loaders.

#include "platform/base/geometry.hpp"

#include <optional>
#include <rapidjson/document.h>
#include <string>
#include <string_view>

namespace pf::layout_json {

using Value = rapidjson::Value;

// Coordinates, sizes and distances beyond this are taken for garbage.
inline constexpr float MAX_COORDINATE = 1e6f;

// Reads and parses a layout file through json::parseBounded (size, depth and UTF-8 checked).
// False, with a log line naming the file, when it is missing, malformed or not an object.
bool parseText(std::string_view text, const std::string& file, rapidjson::Document& doc);
bool readAndParse(const std::string& file, rapidjson::Document& doc);

// Each reader leaves `out` alone and returns false when the value is of the wrong type, not
// finite as a float, or out of range.
bool readFloat(const Value& v, float& out, float min = -MAX_COORDINATE, float max = MAX_COORDINATE);
bool readInt(const Value& v, int& out, int min, int max);
bool readVec2(const Value& v, Vec2& out, float min = -MAX_COORDINATE, float max = MAX_COORDINATE);
bool readColor(const Value& v, Color3B& out);
// 0..255 as a number (fractions allowed and rounded).
bool readByte(const Value& v, std::uint8_t& out);

// The member, or null. With duplicated keys the first one counts.
const Value* member(const Value& object, const char* key);

// Logs what was wrong in a file ("layout FILE: WHERE: WHAT"), at most MAX_LOGGED lines, then a
// count of the rest when it goes out of scope, so a hostile file cannot flood the log.
class Problems {
public:
    static constexpr int MAX_LOGGED = 32;
    explicit Problems(std::string file) : file_(std::move(file)) {}
    ~Problems();
    Problems(const Problems&) = delete;
    Problems& operator=(const Problems&) = delete;
    void add(const std::string& where, const std::string& what);
    int count() const { return count_; }

private:
    std::string file_;
    int count_ = 0;
};

} // namespace pf::layout_json
