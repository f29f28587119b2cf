#pragma once
// A PNG decoded a band of rows at a time, each band handed on before the next is decoded: a big
// picture goes into its texture without ever being whole in memory beside it.

#include <SDL.h>
#include <functional>
#include <string_view>

namespace pf {

struct PngStrips {
    int width = 0;
    int height = 0;
    bool alpha = false; // rows are RGBA32 when true, else RGB24
};

// Reads the header: false for bytes that are not a PNG this decodes in bands (an interlaced one
// needs all its rows at once; the caller decodes it whole).
bool pngStripsHeader(std::string_view bytes, PngStrips& out);

// Decodes the rows in bands of at most `bandRows`, calling `band(firstRow, rows, pixels, pitch)`
// for each; false when the file turns out damaged or a band call returns false.
bool decodePngStrips(std::string_view bytes, int bandRows,
                     const std::function<bool(int, int, const Uint8*, int)>& band);

} // namespace pf
