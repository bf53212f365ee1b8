// Ogg Vorbis files of soundgen, the form every clip ships in: mono at the clip's rate, written
// atomically, decoded again for the check.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace al::soundgen {

// The encoder's quality (-0.1 to 1) unless a recipe asks for another (quality=).
inline constexpr float kOggQuality = 0.5f;

// Samples in [-1, 1] rounded to 16 bits, what the encoder is given; anything outside is
// clamped.
std::vector<std::int16_t> toPcm16(const std::vector<double>& samples);

struct DecodedClip {
    int rateHz = 0;
    std::vector<double> samples;  // in [-1, 1)
};

// Writes `path` whole or not at all (through `path`.tmp). The same samples give the same
// bytes. A looping clip is written with the sound that wraps around on both sides and its
// loop marked (LOOPSTART, LOOPLENGTH), so that the player loops it without a seam; the file
// plays `samples` exactly from that start. Throws std::runtime_error naming the file.
void writeOggAtomic(const std::filesystem::path& path, int rateHz,
                    const std::vector<double>& samples, bool loop, float quality = kOggQuality);

// Decodes a file written by writeOggAtomic: the samples a player plays once through (for a
// loop, the marked loop). False with `error` set on a missing or faulty file.
bool readOgg(const std::filesystem::path& path, DecodedClip& out, std::string& error);

}  // namespace al::soundgen
