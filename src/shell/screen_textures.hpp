#pragma once
// Which of the big preloaded textures each kind of screen shows. The loading screen registers
// every texture and sprite frame, but only the textures a screen shows hold decoded pixels while
// it runs: the home animations alone are as big as a play screen's art. Every frame stays in the
// sprite-frame cache whatever is resident, and a texture drawn without its pixels decodes them
// again on the spot, so a list that misses one costs a slow frame, not a missing picture.

#include <span>
#include <string_view>

namespace screen_textures {

enum class Screen { loading, home, play };

// Every texture the lists manage; the rest stay decoded from the loading screen on.
std::span<const char* const> managed();
std::span<const char* const> shownOn(Screen screen);

// Registers the managed textures the screen does not show without decoding them (the loading
// screen, before it adds the sheets that name them).
void reserveAllBut(Screen screen);
// Drops the pixels of the managed textures the screen does not show, then decodes the ones it
// does (biggest first). Called between two frames: after the screen leaving has drawn its last
// one and before the next draws its first.
void use(Screen screen);

} // namespace screen_textures
