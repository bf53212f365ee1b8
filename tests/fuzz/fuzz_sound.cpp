// libFuzzer target: a sound file through the game's reading of its loop marks (clipLoop, as the
// window calls it when a clip is loaded, and musicLoopFault, before music is). The window decodes
// through the mixer; here the file is decoded with vorbisfile into the buffer length the mixer
// would make of it (44.1 kHz stereo, 16-bit). Whatever the bytes, a loop lies inside the buffer,
// is a whole number of frames, and a refusal gives no loop.
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/sdl/sdl_audio.hpp"

namespace {

struct Reader {
    std::string_view bytes;
    std::size_t at = 0;
};

std::size_t readBytes(void* to, std::size_t size, std::size_t count, void* source) {
    auto* r = static_cast<Reader*>(source);
    const std::size_t n = std::min(size * count, r->bytes.size() - r->at);
    std::memcpy(to, r->bytes.data() + r->at, n);
    r->at += n;
    return size == 0 ? 0 : n / size;
}

// The decoded buffer's length at the device's format, or none when the file does not decode
// (the mixer then gives the game no clip). Decoding stops at a minute of sound.
std::optional<std::uint32_t> decodedBytes(std::string_view bytes, const al::MixFormat& mix) {
    Reader r{bytes};
    OggVorbis_File vf;
    const ov_callbacks io{&readBytes, nullptr, nullptr, nullptr};
    if (ov_open_callbacks(&r, &vf, nullptr, 0, io) != 0) return std::nullopt;
    const vorbis_info* info = ov_info(&vf, -1);
    std::optional<std::uint32_t> out;
    if (info != nullptr && info->rate > 0) {
        const auto rate = static_cast<std::uint64_t>(info->rate);
        const std::uint64_t limit = 60 * rate;
        std::uint64_t samples = 0;
        for (;;) {
            float** pcm = nullptr;
            int section = 0;
            const long got = ov_read_float(&vf, &pcm, 4096, &section);
            if (got <= 0) break;  // the end, or a fault: the mixer's decoding stops there too
            if ((samples += static_cast<std::uint64_t>(got)) >= limit) break;
        }
        const std::uint64_t frames =
            (samples * static_cast<std::uint64_t>(mix.rateHz) + rate / 2) / rate;
        out = static_cast<std::uint32_t>(frames * static_cast<std::uint64_t>(mix.frameBytes));
    }
    ov_clear(&vf);
    return out;
}

void check(const al::ClipLoop& loop, std::uint32_t bufferBytes, const al::MixFormat& mix) {
    const auto frame = static_cast<std::uint32_t>(mix.frameBytes);
    if (!loop.refused.empty() && loop.bytes != 0) __builtin_trap();
    if (loop.bytes == 0) return;
    if (std::uint64_t{loop.fromBytes} + loop.bytes > bufferBytes) __builtin_trap();
    if (loop.fromBytes % frame != 0 || loop.bytes % frame != 0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const al::MixFormat mix{.rateHz = 44100, .frameBytes = 4};
    if (const std::optional<std::uint32_t> decoded = decodedBytes(bytes, mix))
        check(al::clipLoop(bytes, *decoded, mix), *decoded, mix);
    // A damaged page stops the decoder but not the reading of the marks: they are also cut from
    // a buffer whose length is the input's last four bytes, so that the fuzzer can steer the
    // length to where a mark's arithmetic would go wrong.
    if (size >= 4) {
        std::uint32_t bufferBytes = 0;
        std::memcpy(&bufferBytes, data + size - 4, 4);
        check(al::clipLoop(bytes, bufferBytes, mix), bufferBytes, mix);
    }
    static_cast<void>(al::musicLoopFault(bytes));
    return 0;
}
