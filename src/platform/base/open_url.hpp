#pragma once
// Opens a web address with whatever the program installed (SDL_OpenURL on the desktop).
// Without a handler the address is only logged. Opened addresses are kept for tests.

#include <functional>
#include <string>
#include <vector>

namespace pf {

class OpenUrl {
public:
    using Handler = std::function<bool(const std::string& url)>;
    static bool open(const std::string& url);
    static void setHandler(Handler handler);
    static const std::vector<std::string>& opened();
    static void clearOpened();
};

} // namespace pf
