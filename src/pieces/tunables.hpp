#pragma once
// The cells' and pieces' tunables, each written once. Units in the name: _S seconds, _PX points,
// _SCALE a node scale.

namespace tunables {

inline constexpr float CELL_PICTURE_PX = 108;  // a cell picture's edge; also a piece's spacing until set
inline constexpr float SETTLED_SCALE = 0.992f; // a board cell: the 108-point picture on the 107-point pitch
inline constexpr float PREVIEW_SCALE = 0.88f;  // a freshly dropped cell, a held piece's cells, the preview
inline constexpr float BLINK_FADE_S = 0.8f;    // each half of the hint's blink

} // namespace tunables
