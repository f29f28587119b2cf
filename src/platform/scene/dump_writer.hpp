#pragma once
// A small streaming JSON writer for the state dump of scripted runs. Scenes add their own part
// through Scene::writeDump, writing keys and values into the object the dump opened for them:
//
//     void writeDump(pf::DumpWriter& out) const override {
//         out.key("score").integer(score_);
//         out.key("board").beginArray();
//         for (int code : cells_) code < 0 ? out.null() : out.integer(code);
//         out.endArray();
//     }
//
// Texts are escaped; bytes that are not valid UTF-8 become U+FFFD, so the dump always parses.
// Non-finite numbers are written as null.

#include "platform/base/number_text.hpp"

#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class DumpWriter {
public:
    DumpWriter& beginObject() { return open('{', true); }
    DumpWriter& endObject() { return close('}'); }
    DumpWriter& beginArray() { return open('[', false); }
    DumpWriter& endArray() { return close(']'); }

    // Inside an object: the name of the next value.
    DumpWriter& key(std::string_view name) {
        separate();
        quoted(name);
        out_ += ": ";
        afterKey_ = true;
        return *this;
    }

    DumpWriter& integer(long long v) {
        separate();
        out_ += std::to_string(v);
        return *this;
    }
    DumpWriter& number(double v) {
        separate();
        appendNumber(v);
        return *this;
    }
    DumpWriter& boolean(bool v) {
        separate();
        out_ += v ? "true" : "false";
        return *this;
    }
    DumpWriter& string(std::string_view v) {
        separate();
        quoted(v);
        return *this;
    }
    DumpWriter& null() {
        separate();
        out_ += "null";
        return *this;
    }
    // [x, y] on one line.
    DumpWriter& point(double x, double y) {
        separate();
        out_ += '[';
        appendNumber(x);
        out_ += ", ";
        appendNumber(y);
        out_ += ']';
        return *this;
    }

    const std::string& text() const { return out_; }

private:
    struct Level {
        bool object;
        int count;
    };

    DumpWriter& open(char c, bool object) {
        separate();
        out_ += c;
        levels_.push_back({object, 0});
        return *this;
    }
    DumpWriter& close(char c) {
        const bool empty = levels_.empty() || levels_.back().count == 0;
        if (!levels_.empty()) levels_.pop_back();
        if (!empty) newline();
        out_ += c;
        return *this;
    }
    // Comma and indentation before a value or key; nothing for the value right after its key.
    void separate() {
        if (afterKey_) {
            afterKey_ = false;
            return;
        }
        if (levels_.empty()) return;
        if (levels_.back().count++ > 0) out_ += ',';
        newline();
    }
    void newline() {
        out_ += '\n';
        out_.append(levels_.size() * 2, ' ');
    }

    void appendNumber(double v) {
        if (!std::isfinite(v)) {
            out_ += "null";
            return;
        }
        // A float passed as double would print its binary tail (0.1f -> 0.10000000149); print it
        // as the float it was when it round-trips, else in full. Our own text, the same on every build.
        const auto asFloat = static_cast<float>(v);
        out_ += static_cast<double>(asFloat) == v ? formatFloat(asFloat) : formatDouble(v);
    }

    void quoted(std::string_view s) {
        out_ += '"';
        std::size_t i = 0;
        while (i < s.size()) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c < 0x80) {
                escapeAscii(static_cast<char>(c));
                ++i;
                continue;
            }
            const std::size_t n = utf8Length(s, i);
            if (n == 0) {
                out_ += "\xEF\xBF\xBD";
                ++i;
            } else {
                out_.append(s.substr(i, n));
                i += n;
            }
        }
        out_ += '"';
    }
    void escapeAscii(char c) {
        switch (c) {
        case '"':
            out_ += "\\\"";
            return;
        case '\\':
            out_ += "\\\\";
            return;
        case '\n':
            out_ += "\\n";
            return;
        case '\r':
            out_ += "\\r";
            return;
        case '\t':
            out_ += "\\t";
            return;
        default:
            break;
        }
        if (static_cast<unsigned char>(c) < 0x20) {
            static const char* hex = "0123456789abcdef";
            out_ += "\\u00";
            out_ += hex[(c >> 4) & 0xF];
            out_ += hex[c & 0xF];
        } else {
            out_ += c;
        }
    }
    // Length of the well-formed UTF-8 sequence starting at i, 0 when it is not one.
    static std::size_t utf8Length(std::string_view s, std::size_t i) {
        const auto lead = static_cast<unsigned char>(s[i]);
        std::size_t n;
        std::uint32_t cp;
        if (lead >= 0xC2 && lead <= 0xDF) {
            n = 2;
            cp = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            n = 3;
            cp = lead & 0x0F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            n = 4;
            cp = lead & 0x07;
        } else {
            return 0;
        }
        if (i + n > s.size()) return 0;
        for (std::size_t k = 1; k < n; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) return 0;
            cp = (cp << 6) | (c & 0x3F);
        }
        // Overlong forms, UTF-16 surrogates and code points past U+10FFFF are not UTF-8.
        if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF))) return 0;
        if (cp >= 0xD800 && cp <= 0xDFFF) return 0;
        return n;
    }

    std::string out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

} // namespace pf
