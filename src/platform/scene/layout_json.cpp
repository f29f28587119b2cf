/*
 * Turns JSON text into a parsed object and picks typed values out of it, each number being checked
 * before it reaches an out parameter. Once parseText returns true, the document's top level is an
 * object. The readers fail silently with a bool, which leaves reporting to the caller, and
 * Problems caps the lines logged per instance.
 */
#include "platform/scene/layout_json.hpp"

#include "platform/base/bounded_json.hpp"
#include "platform/base/files.hpp"
#include "platform/base/log.hpp"

#include <cmath>

namespace pf::layout_json {

bool parseText(std::string_view text, const std::string& file, rapidjson::Document& doc) {
    std::string why;
    if (!json::parseBounded(text, doc, why)) {
        Log::error("layout " + file + ": " + why);
        return false;
    }
    if (!doc.IsObject()) {
        Log::error("layout " + file + ": the top level is not an object");
        return false;
    }
    return true;
}

bool readAndParse(const std::string& file, rapidjson::Document& doc) {
    auto text = Files::instance().read(file);
    if (!text) {
        Log::error("layout not found: " + file);
        return false;
    }
    return parseText(*text, file, doc);
}

bool readFloat(const Value& v, float& out, float min, float max) {
    if (!v.IsNumber()) return false;
    const double d = v.GetDouble();
    // The range is tested on the double, ahead of the narrowing cast. NaN would pass both
    // comparisons, hence the finite test.
    if (!std::isfinite(d) || d < min || d > max) return false;
    out = static_cast<float>(d);
    return true;
}

bool readInt(const Value& v, int& out, int min, int max) {
    // A number written as 3.0 is parsed as a double and refused here.
    if (!v.IsInt64()) return false;
    const std::int64_t i = v.GetInt64();
    if (i < min || i > max) return false;
    out = static_cast<int>(i);
    return true;
}

bool readVec2(const Value& v, Vec2& out, float min, float max) {
    if (!v.IsArray() || v.Size() != 2) return false;
    Vec2 p;
    if (!readFloat(v[0], p.x, min, max) || !readFloat(v[1], p.y, min, max)) return false;
    out = p;
    return true;
}

bool readByte(const Value& v, std::uint8_t& out) {
    float f = 0;
    // The range is tested before rounding: 127.5 becomes 128, but 255.4 is refused.
    if (!readFloat(v, f, 0, 255)) return false;
    out = static_cast<std::uint8_t>(std::lround(f));
    return true;
}

bool readColor(const Value& v, Color3B& out) {
    if (!v.IsArray() || v.Size() != 3) return false;
    Color3B c;
    if (!readByte(v[0], c.r) || !readByte(v[1], c.g) || !readByte(v[2], c.b)) return false;
    out = c;
    return true;
}

const Value* member(const Value& object, const char* key) {
    // FindMember may only be called on an object. The returned pointer refers into the document
    // and is valid no longer than it.
    if (!object.IsObject()) return nullptr;
    auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

Problems::~Problems() {
    if (count_ > MAX_LOGGED)
        Log::error("layout " + file_ + ": " + std::to_string(count_ - MAX_LOGGED) +
                   " more problems not shown");
}

void Problems::add(const std::string& where, const std::string& what) {
    // Counting goes on past the limit, so after 40 problems the destructor reports 8 more.
    if (++count_ <= MAX_LOGGED) Log::error("layout " + file_ + ": " + where + ": " + what);
}

} // namespace pf::layout_json
