/*
 * Converts mono samples between doubles and 16-bit PCM WAV files. Writing builds the whole file
 * image in memory, puts it in a temporary file and renames that into place. Reading loads the
 * whole file, checks the RIFF frame, then walks the chunks until it has seen the format and then
 * the data. The little-endian put and get helpers mirror each other, so the byte order does not
 * depend on the machine.
 */
#include "tools/soundgen/wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace al::soundgen {

namespace {

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kBits = 16;
constexpr std::uint16_t kChannels = 1;

void put16(std::vector<char>& b, std::uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
}

void put32(std::vector<char>& b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void putTag(std::vector<char>& b, const char* tag) {
    b.insert(b.end(), tag, tag + 4);
}

// Does no bounds check, so callers must first make sure the bytes exist. It starts at the highest
// byte: 44 AC 00 00 gives 0xAC44, which is 44100.
std::uint32_t get(const std::vector<unsigned char>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

bool tagIs(const std::vector<unsigned char>& b, std::size_t at, const char* tag) {
    return at + 4 <= b.size() && std::memcmp(b.data() + at, tag, 4) == 0;
}

}  // namespace

std::vector<std::int16_t> toPcm16(const std::vector<double>& samples) {
    std::vector<std::int16_t> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double x = std::clamp(samples[i], -1.0, 1.0);
        // Scaling by 32767 keeps +1.0 inside the 16-bit range; 32768 would not fit.
        pcm[i] = static_cast<std::int16_t>(std::lround(x * 32767.0));
    }
    return pcm;
}

void writeWavAtomic(const std::filesystem::path& path, int rateHz,
                    const std::vector<double>& samples) {
    const std::vector<std::int16_t> pcm = toPcm16(samples);
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * 2);
    std::vector<char> b;
    b.reserve(44 + dataBytes);
    putTag(b, "RIFF");
    // Counts all that follows this field: 4 for WAVE, 24 for the format chunk and 8 for the data
    // header, plus the samples. readWav compares it with the file size.
    put32(b, 36 + dataBytes);
    putTag(b, "WAVE");
    putTag(b, "fmt ");
    put32(b, 16);
    put16(b, kPcm);
    put16(b, kChannels);
    put32(b, static_cast<std::uint32_t>(rateHz));
    put32(b, static_cast<std::uint32_t>(rateHz) * kChannels * kBits / 8);
    put16(b, kChannels * kBits / 8);
    put16(b, kBits);
    putTag(b, "data");
    put32(b, dataBytes);
    for (std::int16_t s : pcm) put16(b, static_cast<std::uint16_t>(s));

    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(b.data(), static_cast<std::streamsize>(b.size()));
        // Closing before the test flushes the buffer, so a late write error is also caught.
        f.close();
        if (!f) {
            std::error_code ignored;
            std::filesystem::remove(tmp, ignored);
            throw std::runtime_error("cannot write " + tmp.string());
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) {
        // A separate code keeps the rename error in ec for the message below.
        std::error_code ignored;
        std::filesystem::remove(tmp, ignored);
        throw std::runtime_error("cannot rename " + tmp.string() + ": " + ec.message());
    }
}

// On failure `out` may already hold the rate, so use it only after true.
bool readWav(const std::filesystem::path& path, WavFile& out, std::string& error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        error = "missing";
        return false;
    }
    const std::vector<unsigned char> b((std::istreambuf_iterator<char>(f)),
                                       std::istreambuf_iterator<char>());
    // Passing both tests proves at least 12 bytes, which makes the size read below stay in bounds.
    if (!tagIs(b, 0, "RIFF") || !tagIs(b, 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return false;
    }
    if (get(b, 4, 4) + 8 != b.size()) {
        error = "RIFF size " + std::to_string(get(b, 4, 4)) + " does not match the file size " +
                std::to_string(b.size());
        return false;
    }
    bool haveFormat = false;
    for (std::size_t at = 12; at + 8 <= b.size();) {
        const std::uint32_t size = get(b, at + 4, 4);
        const std::size_t body = at + 8;
        if (body + size > b.size()) {
            error = "chunk runs past the end of the file";
            return false;
        }
        if (tagIs(b, at, "fmt ")) {
            // The size test comes first so that the field reads stay inside the chunk.
            if (size < 16 || get(b, body, 2) != kPcm || get(b, body + 2, 2) != kChannels ||
                get(b, body + 14, 2) != kBits) {
                error = "not 16-bit PCM mono";
                return false;
            }
            out.rateHz = static_cast<int>(get(b, body + 4, 4));
            haveFormat = true;
        } else if (tagIs(b, at, "data")) {
            if (!haveFormat) {
                error = "data before the format chunk";
                return false;
            }
            out.samples.resize(size / 2);
            for (std::size_t i = 0; i < out.samples.size(); ++i) {
                const auto s = static_cast<std::int16_t>(get(b, body + 2 * i, 2));
                out.samples[i] = s / 32768.0;
            }
            return true;
        }
        // Chunks start on even offsets: a 5-byte body at 20 is followed by a pad byte, and the
        // next chunk starts at 26.
        at = body + size + (size & 1);
    }
    error = "no data chunk";
    return false;
}

}  // namespace al::soundgen
