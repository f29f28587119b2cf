/*
 * Chooses a check by the first four bytes and compares what the file says about its own length, or
 * its end, with the bytes at hand. Whatever is neither RIFF nor Ogg goes to the MP3 check, which
 * passes data when no frame sync follows the optional ID3 tag. An empty string means no complaint.
 */
#include "platform/base/sound_check.hpp"

#include "platform/base/bytes.hpp"

#include <cstdint>

namespace pf {
namespace {

using bytes::be32;
using bytes::le32;

std::string cutShort(std::size_t have, std::uint64_t want) {
    return "cut short: " + std::to_string(have) + " of " + std::to_string(want) + " bytes";
}

// An ID3v2 tag in front of the first frame: 10 bytes of header, then a 28-bit size.
std::size_t id3Length(std::string_view b) {
    if (b.size() < 10 || !b.starts_with("ID3")) return 0;
    // Seven bits count in each byte: 00 00 02 01 gives 2 * 128 + 1 = 257, so without a footer the
    // audio starts at 267.
    const std::size_t size = std::size_t(bytes::at(b, 6) & 0x7F) << 21 |
                             std::size_t(bytes::at(b, 7) & 0x7F) << 14 |
                             std::size_t(bytes::at(b, 8) & 0x7F) << 7 | (bytes::at(b, 9) & 0x7F);
    return 10 + size + ((bytes::at(b, 5) & 0x10) ? 10 : 0); // a footer repeats the header
}

std::string mp3Problem(std::string_view b) {
    const std::size_t start = id3Length(b);
    if (start > b.size()) return cutShort(b.size(), start);
    const std::string_view audio = b.substr(start);
    if (audio.size() < 4 || bytes::at(audio, 0) != 0xFF || (bytes::at(audio, 1) & 0xE0) != 0xE0) return "";
    // The Info frame's tag sits after the side information, 13 to 36 bytes into the first frame.
    for (std::size_t at = 4; at + 16 <= audio.size() && at <= 40; ++at) {
        const std::string_view tag = audio.substr(at, 4);
        if (tag != "Info" && tag != "Xing") continue;
        const std::uint32_t flags = be32(audio, at + 4);
        if (!(flags & 2)) return "";
        // Flag 1 says a 4-byte frame count comes first, which moves the byte count from at + 8 to
        // at + 12; the loop's 16-byte bound covers both.
        const std::uint32_t bytes = be32(audio, at + 8 + ((flags & 1) ? 4 : 0));
        return audio.size() < bytes ? cutShort(audio.size(), bytes) : "";
    }
    return "";
}

std::string wavProblem(std::string_view b) {
    if (b.size() < 12) return "cut short: no RIFF header";
    // The RIFF size leaves out the file's first 8 bytes; 64 bits keep the sum from wrapping.
    const std::uint64_t want = std::uint64_t(le32(b, 4)) + 8;
    return b.size() < want ? cutShort(b.size(), want) : "";
}

std::string oggProblem(std::string_view b) {
    const std::size_t last = b.rfind("OggS");
    if (last == std::string_view::npos || last + 27 > b.size()) return "cut short: no whole Ogg page";
    return (bytes::at(b, last + 5) & 0x04) ? "" : "cut short: no end-of-stream page";
}

} // namespace

std::string soundProblem(std::string_view bytes) {
    if (bytes.starts_with("RIFF")) return wavProblem(bytes);
    if (bytes.starts_with("OggS")) return oggProblem(bytes);
    return mp3Problem(bytes);
}

} // namespace pf
