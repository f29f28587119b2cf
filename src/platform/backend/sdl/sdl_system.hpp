#pragma once
// The system services SDL offers the desktop: opening a web address and the clipboard.

#include <string>

namespace pf {

// Opens an http:// or https:// address in the system's browser. Other schemes (file:, a bare
// command...) are refused: the address can come from the environment or the host.
bool sdlOpenUrl(const std::string& url);
bool isWebAddress(const std::string& url);
bool sdlSetClipboard(const std::string& text);

} // namespace pf
