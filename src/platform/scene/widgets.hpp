#pragma once
// The widgets layouts build (button, text labels, progress bar, filled rectangle) and the picture
// lookup they share. Include this for all of them.

#include "platform/scene/button.hpp"
#include "platform/scene/color_rect.hpp"
#include "platform/scene/label.hpp"
#include "platform/scene/loading_bar.hpp"
#include "platform/scene/sprite_frame.hpp"

#include <string>

namespace pf {

// A picture by name: a sprite frame from the cache, else a texture file through the search paths
// (a whole-texture frame named after the file). Null, with a log line, when it is neither.
SpriteFramePtr findPicture(const std::string& name);

} // namespace pf
