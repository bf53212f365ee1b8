// Checks that an SVG picture is whole and that the game's own rasteriser can draw it, for the
// scene checker (--validate) and for the renderer, which reports a picture it cannot draw
// instead of letting it vanish.
#pragma once

#include <filesystem>
#include <string>

namespace al {

// What is wrong with this SVG text, or an empty text. Cheap: looks at the text only (a file
// cut short, or not an SVG at all); the rasteriser is lenient with both.
std::string svgTextFault(const std::string& svg);

// What is wrong with the picture file: missing, unreadable, cut short, or drawing nothing at
// all when rasterised. Empty when it is fine.
std::string pictureFileFault(const std::filesystem::path& file);

}  // namespace al
