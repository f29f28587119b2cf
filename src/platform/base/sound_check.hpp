#pragma once
// What the audio back end asks of a sound file before decoding it: that it is not cut short, as
// far as the file itself says how long it is. Decoders play a cut-off file to where it stops, or
// read past what they were given; a sound that was not copied whole is refused instead.
// - MP3 with a LAME "Info"/"Xing" frame (ours: lame writes one): the byte count it records.
// - WAV: the RIFF size in its header.
// - Ogg: the last page carries the end-of-stream flag.
// Other files, and MP3s without that frame, give no length to check against and pass.

#include <string>
#include <string_view>

namespace pf {

// Empty when nothing says the file is cut short; otherwise why ("cut short: 1200 of 2088 bytes").
std::string soundProblem(std::string_view bytes);

} // namespace pf
