#pragma once
// Outside test data shared by every worktree: ../shared/corpora beside the project
// (BLOCKGAME_CORPORA overrides). Tests that need it fail when it is missing, never skip.

#include "support/read_file.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

inline std::filesystem::path corporaDir() {
    if (const char* env = std::getenv("BLOCKGAME_CORPORA"); env && *env) return env;
    return std::filesystem::path(BLOCKGAME_SOURCE_DIR).parent_path() / "shared" / "corpora";
}

// The JSONTestSuite's parsing files: y_ must be accepted, n_ refused, i_ either.
inline std::filesystem::path jsonTestSuiteDir() {
    return corporaDir() / "json-test-suite" / "test_parsing";
}

struct CorpusFile {
    std::string name;
    std::string bytes;
};

// Every file of a corpus folder, sorted by name; empty when the folder is missing.
inline std::vector<CorpusFile> readCorpus(const std::filesystem::path& dir) {
    std::vector<CorpusFile> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        files.push_back({entry.path().filename().string(), readFile(entry.path())});
    }
    std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    return files;
}

} // namespace testing_support
