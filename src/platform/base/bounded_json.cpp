#include "platform/base/bounded_json.hpp"

#include "platform/base/number_text.hpp"

#include <charconv>
#include <cstdint>
#include <limits>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

namespace pf::json {
namespace {

bool whole(std::from_chars_result r, const char* end) {
    return r.ec == std::errc() && r.ptr == end; // out of range: a double instead
}

// Passes every event on to the document and stops the reader when nesting goes past the limit.
struct DepthGuard : rapidjson::BaseReaderHandler<rapidjson::UTF8<>, DepthGuard> {
    DepthGuard(rapidjson::Document& target, int limit) : doc(target), maxDepth(limit) {}

    bool Null() { return doc.Null(); }
    bool Bool(bool b) { return doc.Bool(b); }
    bool Int(int i) { return doc.Int(i); }
    bool Uint(unsigned u) { return doc.Uint(u); }
    bool Int64(std::int64_t i) { return doc.Int64(i); }
    bool Uint64(std::uint64_t u) { return doc.Uint64(u); }
    bool Double(double d) { return doc.Double(d); }
    // Numbers come as their text: integers as rapidjson would store them, the rest read by our
    // own exact parser, so a layout's 0.1 is the same double on every build.
    bool RawNumber(const char* s, rapidjson::SizeType n, bool) {
        const std::string_view text(s, n);
        if (text.find_first_of(".eE") == std::string_view::npos) {
            if (text.front() == '-') {
                std::int64_t v = 0;
                if (whole(std::from_chars(s, s + n, v), s + n))
                    return v >= std::numeric_limits<int>::min() ? doc.Int(static_cast<int>(v)) : doc.Int64(v);
            } else {
                std::uint64_t v = 0;
                if (whole(std::from_chars(s, s + n, v), s + n))
                    return v <= std::numeric_limits<unsigned>::max() ? doc.Uint(static_cast<unsigned>(v))
                                                                     : doc.Uint64(v);
            }
        }
        const auto d = parseDouble(text);
        return d && doc.Double(*d); // a number past the largest double stops the parse
    }
    bool String(const char* s, rapidjson::SizeType n, bool copy) { return doc.String(s, n, copy); }
    bool Key(const char* s, rapidjson::SizeType n, bool copy) { return doc.Key(s, n, copy); }
    bool StartObject() { return open() && doc.StartObject(); }
    bool EndObject(rapidjson::SizeType members) {
        --depth;
        return doc.EndObject(members);
    }
    bool StartArray() { return open() && doc.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth;
        return doc.EndArray(elements);
    }

    bool open() {
        tooDeep = ++depth > maxDepth;
        return !tooDeep;
    }

    rapidjson::Document& doc;
    int maxDepth;
    int depth = 0;
    bool tooDeep = false;
};

} // namespace

bool parseBounded(std::string_view text, rapidjson::Document& doc, std::string& error, Limits limits) {
    doc.SetNull();
    if (text.size() > limits.maxBytes) {
        error = "too large (" + std::to_string(text.size()) + " bytes)";
        return false;
    }
    // rapidjson quietly skips a leading 0xEF 0xBB even when the third mark byte is missing.
    constexpr std::string_view BOM = "\xEF\xBB\xBF";
    if (text.starts_with(BOM)) text.remove_prefix(BOM.size());
    if (!text.empty() && static_cast<unsigned char>(text.front()) >= 0x80) {
        error = "not valid JSON at byte 0 (stray bytes before the value)";
        return false;
    }
    // The reader takes a NUL for the end of the text; JSON has no raw NUL anywhere.
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        error = "not valid JSON at byte " + std::to_string(nul) + " (a NUL byte)";
        return false;
    }

    constexpr unsigned FLAGS = rapidjson::kParseIterativeFlag | rapidjson::kParseValidateEncodingFlag |
                               rapidjson::kParseNumbersAsStringsFlag;
    rapidjson::Reader reader;
    rapidjson::ParseResult result;
    DepthGuard guard(doc, limits.maxDepth);
    auto generate = [&](rapidjson::Document&) {
        rapidjson::MemoryStream bytes(text.data(), text.size());
        rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> in(bytes);
        result = reader.Parse<FLAGS>(in, guard);
        return !result.IsError();
    };
    doc.Populate(generate);
    if (!result.IsError()) return true;
    doc.SetNull();
    if (guard.tooDeep)
        error = "nested deeper than " + std::to_string(limits.maxDepth) + " levels at byte " +
                std::to_string(result.Offset());
    else
        error = "not valid JSON at byte " + std::to_string(result.Offset()) + " (" +
                rapidjson::GetParseError_En(result.Code()) + ")";
    return false;
}

} // namespace pf::json
