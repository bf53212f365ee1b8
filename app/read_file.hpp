// Whole-file reads with no limit, for files of the tree itself (the tests read the shipped
// scenes with it). What the game reads goes through platform/file_limits.hpp.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace al {

// The file's bytes in `text`; false (and `text` untouched) when it cannot be opened.
inline bool readFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

}  // namespace al
