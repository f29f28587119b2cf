#pragma once
// What a drawing back end asks of a picture file before decoding it: PNG or JPEG, a size from its
// header no bigger than MAX_PICTURE_SIDE on either side (a header may claim 100,000 x 100,000
// pixels, 40 GB once decoded), and whole (a PNG ends with its IEND chunk, a JPEG with its
// end-of-image marker), since decoders fill in a cut-off picture instead of failing.

#include <optional>
#include <string>
#include <string_view>

namespace pf {

// Our biggest picture is 984 x 1750; a texture this size decodes to 256 MB.
inline constexpr int MAX_PICTURE_SIDE = 8192;

struct PictureSize {
    int width = 0;
    int height = 0;
};

// The size a PNG or JPEG header gives; nullopt when the bytes are neither or the header is cut.
std::optional<PictureSize> pictureSize(std::string_view bytes);

// The size the picture is drawn at, in texture units: a smooth picture may be stored at a fraction
// of it (a background gradient) and say so in a PNG text chunk "drawn size" of "W H" ahead of its
// pixels. Otherwise, or when that chunk is damaged, the header's size.
std::optional<PictureSize> drawnSize(std::string_view bytes);

// Empty when the bytes are a whole PNG or JPEG within the size limit; otherwise why not
// ("not a PNG or JPEG picture", "20000 x 300 pixels is more than 8192 on a side", "cut short").
std::string pictureProblem(std::string_view bytes);

} // namespace pf
