// Where the sound of a clip name is: the built sounds folder holds each clip as NAME.ogg. One
// rule for the mixer and for --validate.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/file_limits.hpp"

namespace al {

inline std::filesystem::path soundFileOf(const std::filesystem::path& soundsDir,
                                         std::string_view clip) {
    return soundsDir / (std::string(clip) + ".ogg");
}

inline std::string soundTooLargeFault() {
    return tooLargeFault(kMaxSoundFileBytes, "a sound file");
}

// The file is there and over the size limit.
inline bool soundFileTooLarge(const std::filesystem::path& file) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(file, ec);
    return !ec && size > kMaxSoundFileBytes;
}

// Why the sound file at `file` cannot be played, or nothing: missing, not a file, over the size
// limit (looked at before the mixer decodes it whole).
inline std::string soundFileFault(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return "no such sound file";
    if (soundFileTooLarge(file)) return soundTooLargeFault();
    return {};
}

}  // namespace al
