#pragma once
// The system services SDL offers: opening a web address, the clipboard, and resources read
// through SDL's file streams.

#include "platform/base/files.hpp"

#include <string>

namespace pf {

// Opens an http:// or https:// address in the system's browser. Other schemes (file:, a bare
// command...) are refused: the address can come from the environment or the host.
bool sdlOpenUrl(const std::string& url);
bool isWebAddress(const std::string& url);
bool sdlSetClipboard(const std::string& text);

// Resources through SDL_RWFromFile: a file on disk as it is; on a phone a relative path names an
// asset of the application package, which no file system path reaches. A directory is no file.
ResourceSource sdlResourceSource();

} // namespace pf
