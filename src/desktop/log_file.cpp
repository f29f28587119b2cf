#include "desktop/log_file.hpp"

#include "platform/base/log.hpp"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>

namespace desktop {

bool routeWindowLog(const std::string& dataDir, bool verbose) {
    std::error_code ec;
    std::filesystem::create_directories(dataDir, ec);
    const std::string path = dataDir + LOG_FILE;
    // Held by the sink, so lines logged at exit (the file writer's last word) still have a file.
    std::shared_ptr<std::FILE> file(std::fopen(path.c_str(), "w"), [](std::FILE* f) {
        if (f) std::fclose(f);
    });
    if (!file) {
        std::cerr << "blockgame: cannot write the log to " << path << "; it goes here\n";
        return false;
    }
    std::setvbuf(file.get(), nullptr, _IOLBF, 0); // each line on disk as it is written: a crash keeps it
    pf::Log::setEcho(verbose);
    pf::Log::setSink([file, verbose](std::string_view line) {
        std::fprintf(file.get(), "%.*s\n", static_cast<int>(line.size()), line.data());
        if (!verbose && line.starts_with("ERROR: "))
            std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
    });
    return true;
}

} // namespace desktop
