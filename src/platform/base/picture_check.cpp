/*
 * Tells PNG from JPEG by the leading bytes and reads sizes straight from the headers, without
 * decoding pixels. The size readers walk chunks or segments by their stated lengths and give up
 * with nullopt when a length or marker doesn't fit. pictureProblem builds on them: format first,
 * then size, then the file's end, and the first failure gives the message. Nothing is kept between
 * calls.
 */
#include "platform/base/picture_check.hpp"

#include "platform/base/bytes.hpp"

#include <cstdint>
#include <cstdio>

namespace pf {
namespace {

using bytes::be32;

constexpr std::string_view PNG_SIGNATURE = "\x89PNG\r\n\x1A\n";

bool isPng(std::string_view b) {
    return b.starts_with(PNG_SIGNATURE);
}

bool isJpeg(std::string_view b) {
    return b.size() >= 2 && bytes::at(b, 0) == 0xFF && bytes::at(b, 1) == 0xD8;
}

std::optional<PictureSize> pngSize(std::string_view b) {
    // The signature (8 bytes), the chunk's length and its type take 16 bytes, then width and
    // height take 4 each: 24.
    if (b.size() < 24 || b.substr(12, 4) != "IHDR") return std::nullopt;
    const std::uint32_t w = be32(b, 16), h = be32(b, 20);
    // Past INT32_MAX the casts to int below would change the value.
    if (w == 0 || h == 0 || w > INT32_MAX || h > INT32_MAX) return std::nullopt;
    return PictureSize{int(w), int(h)};
}

std::optional<PictureSize> jpegSize(std::string_view b) {
    std::size_t i = 2;
    while (i + 9 < b.size()) {
        if (bytes::at(b, i) != 0xFF) return std::nullopt;
        const unsigned marker = bytes::at(b, i + 1);
        const std::size_t len = std::size_t(bytes::at(b, i + 2)) << 8 | bytes::at(b, i + 3);
        // Start-of-frame markers carry the size (C0..CF except C4, C8, CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            const int h = int(bytes::at(b, i + 5) << 8 | bytes::at(b, i + 6));
            const int w = int(bytes::at(b, i + 7) << 8 | bytes::at(b, i + 8));
            if (w == 0 || h == 0) return std::nullopt;
            return PictureSize{w, h};
        }
        if (len < 2) return std::nullopt;
        // The length counts its own two bytes but not the marker's two: a segment at 2 with length
        // 16 is followed by one at 20.
        i += 2 + len;
    }
    return std::nullopt;
}

// "drawn size" from a tEXt chunk before the first IDAT; nullopt when there is none or it is bad.
std::optional<PictureSize> pngDrawnSize(std::string_view b) {
    // The explicit length keeps the zero that ends the keyword, so a longer keyword starting the
    // same way doesn't match.
    constexpr std::string_view KEY("drawn size\0", 11);
    std::size_t i = PNG_SIGNATURE.size();
    while (i + 12 <= b.size()) {
        const std::uint32_t len = be32(b, i);
        const std::string_view type = b.substr(i + 4, 4);
        // The loop condition guarantees 12 bytes from i on, so this subtraction can't wrap below
        // zero.
        if (type == "IDAT" || len > b.size() - i - 12) return std::nullopt;
        const std::string_view data = b.substr(i + 8, len);
        if (type == "tEXt" && data.starts_with(KEY)) {
            int w = 0, h = 0;
            char extra = 0;
            const std::string text(data.substr(KEY.size()));
            // The %c catches trailing text: "984 1750" converts two values and passes, "984 1750x"
            // converts three and is refused.
            if (std::sscanf(text.c_str(), "%d %d%c", &w, &h, &extra) != 2 || w <= 0 || h <= 0 ||
                w > MAX_PICTURE_SIDE || h > MAX_PICTURE_SIDE)
                return std::nullopt;
            return PictureSize{w, h};
        }
        i += 12 + len;
    }
    return std::nullopt;
}

// The last chunk of a PNG is IEND (empty, so its length, type and CRC are the last 12 bytes); a
// JPEG ends with FF D9, sometimes followed by padding.
bool isWhole(std::string_view b) {
    if (isPng(b)) return b.size() >= 12 && b.substr(b.size() - 8, 4) == "IEND";
    while (!b.empty() && b.back() == '\0')
        b.remove_suffix(1);
    // Four bytes leave room for both the start and the end marker.
    return b.size() >= 4 && bytes::at(b, b.size() - 2) == 0xFF && bytes::at(b, b.size() - 1) == 0xD9;
}

} // namespace

std::optional<PictureSize> pictureSize(std::string_view bytes) {
    if (isPng(bytes)) return pngSize(bytes);
    if (isJpeg(bytes)) return jpegSize(bytes);
    return std::nullopt;
}

std::optional<PictureSize> drawnSize(std::string_view bytes) {
    if (isPng(bytes))
        if (auto drawn = pngDrawnSize(bytes)) return drawn;
    return pictureSize(bytes);
}

std::string pictureProblem(std::string_view bytes) {
    if (!isPng(bytes) && !isJpeg(bytes)) return "not a PNG or JPEG picture";
    const std::optional<PictureSize> size = pictureSize(bytes);
    if (!size) return "cut short or damaged (no size in its header)";
    if (size->width > MAX_PICTURE_SIDE || size->height > MAX_PICTURE_SIDE)
        return std::to_string(size->width) + " x " + std::to_string(size->height) + " pixels is more than " +
               std::to_string(MAX_PICTURE_SIDE) + " on a side";
    if (!isWhole(bytes)) return "cut short";
    return "";
}

} // namespace pf
