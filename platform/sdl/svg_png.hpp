// An SVG picture rasterised to a PNG file by the game's own rasteriser (the menu icons the
// package ships are made so at build time).
#pragma once

#include <string>

namespace al {

// Writes `pngPath`: `svgPath` drawn into a square of `sizePixels`. False with `error` set.
bool svgToPng(const std::string& svgPath, int sizePixels, const std::string& pngPath,
              std::string& error);

}  // namespace al
