// Lines of the game's sources, so a test can expect an error line's file:line without
// writing the number down (which every edit above it would break).
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace al::test {

// The number (from 1) of the first line of `path` (from the source root) that contains
// `text`; 0 when there is none.
inline int sourceLine(std::string_view path, std::string_view text) {
    std::ifstream in(std::filesystem::path(AL_SOURCE_DIR) / path);
    std::string line;
    for (int n = 1; std::getline(in, line); ++n)
        if (line.find(text) != std::string::npos) return n;
    return 0;
}

// "path:line" of that line, as error lines name it.
inline std::string sourceSite(std::string_view path, std::string_view text) {
    return std::string(path) + ":" + std::to_string(sourceLine(path, text));
}

}  // namespace al::test
