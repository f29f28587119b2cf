/*
 * Decodes a PNG held in memory with libpng, either its header alone or its rows band by band. Both
 * entry points fill a Work and pass it to decode, which owns the libpng structs; guarded sets the
 * jump target and run does the reading. A full decode first makes a header pass to size its
 * buffers, then starts again from the first byte. An error inside libpng jumps back to guarded, so
 * whatever needs a destructor is kept in the frames above it.
 */
#include "platform/backend/sdl/png_strips.hpp"

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

namespace pf {
namespace {

struct Reader {
    std::string_view bytes;
    std::size_t at = 0;
};

void readBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // at never exceeds the size, so the subtraction cannot wrap, and comparing what is left avoids
    // overflow in at + count. png_error does not return, so the copy below runs only when all
    // count bytes are there.
    if (reader->bytes.size() - reader->at < count) png_error(png, "cut short");
    std::memcpy(out, reader->bytes.data() + reader->at, count);
    reader->at += count;
}

// Serves for errors and warnings alike. When it returns after an error, libpng goes on to jump to
// the point set in guarded.
void quiet(png_structp, png_const_charp) {}

// What one decode works with, all of it owned outside the frames a libpng error jumps out of.
struct Work {
    Reader reader;
    png_infop info = nullptr;
    PngStrips strips;
    bool headerOnly = true;
    bool usable = false;
    int bandRows = 0;
    std::vector<Uint8>* rows = nullptr;
    std::vector<png_bytep>* rowPointers = nullptr;
    const std::function<bool(int, int, const Uint8*, int)>* band = nullptr;
    bool bandsOk = true;
};

// Runs where a libpng error may jump out: no object here has a destructor to skip.
void run(png_structp png, Work& w) {
    png_set_read_fn(png, &w.reader, readBytes);
    png_read_info(png, w.info);
    // usable is still false here, so an interlaced picture makes decode return false.
    if (png_get_interlace_type(png, w.info) != PNG_INTERLACE_NONE) return;
    // Colour type and tRNS are read before png_read_update_info, which changes the reported type
    // to that of the converted rows.
    const int type = png_get_color_type(png, w.info);
    const bool trns = png_get_valid(png, w.info, PNG_INFO_tRNS) != 0;
    png_set_expand(png); // palette and low-bit grey to 8-bit, tRNS to alpha
    png_set_strip_16(png);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(png);
    png_read_update_info(png, w.info);
    w.strips.width = int(png_get_image_width(png, w.info));
    w.strips.height = int(png_get_image_height(png, w.info));
    w.strips.alpha = (type & PNG_COLOR_MASK_ALPHA) != 0 || trns;
    w.usable =
        png_get_channels(png, w.info) == (w.strips.alpha ? 4 : 3) && png_get_bit_depth(png, w.info) == 8;
    if (!w.usable || w.headerOnly) return;
    const int pitch = w.strips.width * (w.strips.alpha ? 4 : 3);
    // Ten rows in bands of 4 arrive as rows 0 to 3, 4 to 7 and 8 to 9. Each band overwrites the
    // same buffer, so the callback has to use the pixels before it returns; a false from it ends
    // the loop.
    for (int y = 0; w.bandsOk && y < w.strips.height; y += w.bandRows) {
        const int count = std::min(w.bandRows, w.strips.height - y);
        png_read_rows(png, w.rowPointers->data(), nullptr, png_uint_32(count));
        w.bandsOk = (*w.band)(y, count, w.rows->data(), pitch);
    }
}

// setjmp in a frame of its own, with nothing in it that a jump could clobber.
bool guarded(png_structp png, Work& w) {
    // setjmp returns 0 when first called and nonzero when libpng jumps back. This frame has to
    // stay active while run works, or the jump would have nowhere to land.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    run(png, w);
    return true;
}

bool decode(Work& w) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, quiet, quiet);
    if (!png) return false;
    w.info = png_create_info_struct(png);
    const bool finished = w.info && guarded(png, w);
    // Reached after success, refusal and a jump alike, so the libpng structs are freed on each of
    // these paths.
    png_destroy_read_struct(&png, w.info ? &w.info : nullptr, nullptr);
    return finished && w.usable && w.bandsOk;
}

} // namespace

bool pngStripsHeader(std::string_view bytes, PngStrips& out) {
    Work w;
    w.reader.bytes = bytes;
    if (!decode(w)) return false;
    out = w.strips;
    return true;
}

bool decodePngStrips(std::string_view bytes, int bandRows,
                     const std::function<bool(int, int, const Uint8*, int)>& band) {
    PngStrips strips;
    if (bandRows <= 0 || !pngStripsHeader(bytes, strips)) return false;
    const std::size_t pitch = std::size_t(strips.width) * (strips.alpha ? 4 : 3);
    const auto count = static_cast<std::size_t>(bandRows);
    // The buffers belong to this frame, above the one a jump returns to, so they are released
    // normally after a damaged file.
    std::vector<Uint8> rows(pitch * count);
    std::vector<png_bytep> rowPointers(count);
    for (std::size_t i = 0; i < count; ++i)
        rowPointers[i] = rows.data() + i * pitch;
    Work w;
    w.reader.bytes = bytes;
    w.headerOnly = false;
    w.bandRows = bandRows;
    w.rows = &rows;
    w.rowPointers = &rowPointers;
    w.band = &band;
    return decode(w);
}

} // namespace pf
