// Ogg Vorbis files of soundgen, for the clips that ship compressed (the music and the long
// loops): mono at the clip's rate, written atomically, decoded again for the check.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tools/soundgen/wav.hpp"

namespace al::soundgen {

// The encoder's quality (-0.1 to 1) of the shipped clips; at it `soundgen --check` finds no
// difference from the render above its limits (see kMaxErrorDb there).
inline constexpr float kOggQuality = 0.5f;

// Writes `path` whole or not at all (through `path`.tmp). The same samples give the same
// bytes. A looping clip is written with the sound that wraps around on both sides and its
// loop marked (LOOPSTART, LOOPLENGTH), so that the player loops it without a seam; the file
// plays `samples` exactly from that start. Throws std::runtime_error naming the file.
void writeOggAtomic(const std::filesystem::path& path, int rateHz,
                    const std::vector<double>& samples, bool loop, float quality = kOggQuality);

// Decodes a file written by writeOggAtomic: the samples a player plays once through (for a
// loop, the marked loop). False with `error` set on a missing or faulty file.
bool readOgg(const std::filesystem::path& path, WavFile& out, std::string& error);

}  // namespace al::soundgen
