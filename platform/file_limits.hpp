// The limits of every file the game reads, in one place (the README's "Limits" lists them).
// Each reader refuses what goes beyond them with one message naming the file and the place,
// then falls back as it does for any other fault of that file. They leave room many times
// over for the shipped files, for the benches (a scene of 100,000 objects) and for a parent
// chain as deep as such a scene is long; what they keep out is a file that would cost the
// game its memory or its time before the child sees anything.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace al {

// ---- Sizes of whole files, checked before they are read ----------------------------------
inline constexpr std::uintmax_t kMaxSceneFileBytes = 32u << 20;    // a scene (JSON)
inline constexpr std::uintmax_t kMaxSettingsFileBytes = 1u << 20;  // settings.json
inline constexpr std::uintmax_t kMaxPrefsFileBytes = 64u << 10;    // prefs.json
inline constexpr std::uintmax_t kMaxInputScriptBytes = 1u << 20;   // an --input script
inline constexpr std::uintmax_t kMaxPictureFileBytes = 1u << 20;   // one picture (SVG)
inline constexpr std::uintmax_t kMaxSoundFileBytes = 2u << 20;     // one sound (Ogg or WAV)
inline constexpr std::uintmax_t kMaxGroundHintBytes = 1024;        // the page's ground.txt
// How the messages name the kinds of file ("larger than N bytes, the most a scene file ...").
inline constexpr const char* kSceneFileKind = "a scene file";

// ---- Inside a scene ------------------------------------------------------------------------
inline constexpr std::size_t kMaxSceneObjects = 200'000;
// Every text value: names, tags, parents, pictures, sounds, handlers, field values, label text.
inline constexpr std::size_t kMaxSceneTextBytes = 256;
inline constexpr std::size_t kMaxObjectBehaviours = 16;
inline constexpr std::size_t kMaxAnimatorClips = 64;
inline constexpr std::size_t kMaxClipFrames = 256;

// ---- Inside the settings ---------------------------------------------------------------------
inline constexpr std::size_t kMaxSettingsTextBytes = 2048;  // addresses, ids, messages
inline constexpr std::size_t kMaxPlacements = 16;           // secondaryNetwork.placements

enum class FileRead { Read, CannotRead, TooLarge };

// The first `maxBytes` bytes of the file, or nothing when it cannot be opened. For a reader
// that judges the text itself: given the limit + 1, a text longer than the limit says the file
// is over it.
inline std::optional<std::string> readFileHead(const std::filesystem::path& path,
                                               std::uintmax_t maxBytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Read straight into the text, in steps that double (no large buffer on the stack: a
    // page's stack is small).
    std::string out;
    while (out.size() < maxBytes) {
        const std::size_t had = out.size();
        const std::uintmax_t room = maxBytes - had;
        const std::size_t step = static_cast<std::size_t>(
            std::min<std::uintmax_t>(room, std::max<std::size_t>(had, 4096)));
        out.resize(had + step);
        in.read(out.data() + had, static_cast<std::streamsize>(step));
        out.resize(had + static_cast<std::size_t>(in.gcount()));
        if (!in) break;
    }
    return out;
}

// Reads the whole file into `text` when it holds at most `maxBytes`: its size is looked at
// first, and no more than maxBytes + 1 bytes are ever read (a file that grows meanwhile, or one
// that is not a regular file, is caught by the read). `text` is untouched unless Read.
inline FileRead readFileUpTo(const std::filesystem::path& path, std::uintmax_t maxBytes,
                             std::string& text) {
    std::error_code ec;
    if (const std::uintmax_t size = std::filesystem::file_size(path, ec); !ec && size > maxBytes)
        return FileRead::TooLarge;
    std::optional<std::string> head = readFileHead(path, maxBytes + 1);
    if (!head) return FileRead::CannotRead;
    if (head->size() > maxBytes) return FileRead::TooLarge;
    text = std::move(*head);
    return FileRead::Read;
}

// The message of a file over its limit, after the file's name: "larger than 1048576 bytes,
// the most a picture file may hold".
inline std::string tooLargeFault(std::uintmax_t maxBytes, const char* kind) {
    return "larger than " + std::to_string(maxBytes) + " bytes, the most " + kind + " may hold";
}

// readFileUpTo for a reader whose message is "FILE: WHY": empty when read, else why not.
inline std::string readFileFault(const std::filesystem::path& path, std::uintmax_t maxBytes,
                                 const char* kind, std::string& text) {
    switch (readFileUpTo(path, maxBytes, text)) {
        case FileRead::Read:
            return {};
        case FileRead::TooLarge:
            return tooLargeFault(maxBytes, kind);
        case FileRead::CannotRead:
            break;
    }
    return "cannot be read";
}

}  // namespace al
