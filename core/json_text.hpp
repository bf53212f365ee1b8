// A look over JSON text before the JSON library parses it, for the faults the library either
// reports without a place or meets only by going as deep as the text: a value nested too deep,
// a number beyond the range of a double. Text that is not JSON at all is left to the parser,
// which names the line and column.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace al {

// No data file of the game nests deeper than a handful of levels; anything near this is a
// broken or hostile file, refused before a tree of that depth is built.
inline constexpr std::size_t kMaxJsonDepth = 64;

struct JsonTextFault {
    std::string path;  // JSON path of the offending value ("/" for the root)
    std::string what;
};

// The first such fault of `text`, or nothing. Linear in the text, with memory in its depth
// up to `maxDepth`.
std::optional<JsonTextFault> jsonTextFault(std::string_view text,
                                           std::size_t maxDepth = kMaxJsonDepth);

}  // namespace al
