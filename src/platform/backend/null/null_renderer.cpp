#include "platform/backend/null/null_renderer.hpp"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace pf {
namespace {

std::uint32_t be32(const unsigned char* p) {
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

bool pngSize(const std::vector<unsigned char>& b, int& w, int& h) {
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (b.size() < 24 || !std::equal(sig, sig + 8, b.begin())) return false;
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
    w = static_cast<int>(be32(&b[16]));
    h = static_cast<int>(be32(&b[20]));
    return w > 0 && h > 0;
}

bool jpegSize(const std::vector<unsigned char>& b, int& w, int& h) {
    if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    std::size_t i = 2;
    while (i + 9 < b.size()) {
        if (b[i] != 0xFF) return false;
        const unsigned char marker = b[i + 1];
        const std::size_t len = std::size_t(b[i + 2]) << 8 | b[i + 3];
        // Start-of-frame markers carry the size (C0..CF except C4, C8, CC).
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
            h = b[i + 5] << 8 | b[i + 6];
            w = b[i + 7] << 8 | b[i + 8];
            return w > 0 && h > 0;
        }
        if (len < 2) return false;
        i += 2 + len;
    }
    return false;
}

} // namespace

bool readImageSize(const std::string& path, int& width, int& height) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    // JPEG headers can sit behind large metadata blocks; 256 KiB is plenty for ours.
    std::vector<unsigned char> bytes(256 * 1024);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return pngSize(bytes, width, height) || jpegSize(bytes, width, height);
}

TexturePtr NullRenderer::loadTexture(const std::string& fullPath) {
    int w = 0, h = 0;
    if (!readImageSize(fullPath, w, h)) return nullptr;
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->path = fullPath;
    return t;
}

Size NullRenderer::measureText(const std::string& utf8, const TextStyle& style) {
    // Count code points, not bytes, so wide texts measure alike across back ends.
    std::size_t glyphs = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++glyphs;
    return guessTextSize(glyphs, style.size);
}

TexturePtr NullRenderer::renderText(const std::string& utf8, const TextStyle& style) {
    if (utf8.empty()) return nullptr;
    const Size s = measureText(utf8, style);
    auto t = std::make_shared<Texture>();
    t->width = static_cast<int>(std::lround(s.width));
    t->height = static_cast<int>(std::lround(s.height));
    return t;
}

} // namespace pf
