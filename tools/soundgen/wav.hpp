// WAV files of soundgen: 16-bit PCM mono, written atomically, read back for the check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace al::soundgen {

// Samples in [-1, 1] rounded to 16 bits; anything outside is clamped.
std::vector<std::int16_t> toPcm16(const std::vector<double>& samples);

// Writes `path` whole or not at all: the data goes to `path`.tmp, which is then renamed over
// `path`. Throws std::runtime_error naming the file when the disk refuses.
void writeWavAtomic(const std::filesystem::path& path, int rateHz,
                    const std::vector<double>& samples);

struct WavFile {
    int rateHz = 0;
    std::vector<double> samples;  // in [-1, 1)
};

// Reads a 16-bit PCM mono WAV file; on a missing file or a faulty header returns false and
// says why in `error`.
bool readWav(const std::filesystem::path& path, WavFile& out, std::string& error);

}  // namespace al::soundgen
