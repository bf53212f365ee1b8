// One SVG picture as RGBA pixels, by the same rasteriser the game draws its sprites with: for
// pictures made at build time (the page's icons).
#pragma once

#include <filesystem>
#include <string>

#include "platform/sdl/png_io.hpp"

namespace al {

// Rasterises `svg` at `width` x `height` pixels. False with `error` naming the file: it cannot
// be read, uses what the rasteriser does not draw (svgTextFault), or cannot be rasterised.
bool rasteriseSvgFile(const std::filesystem::path& svg, int width, int height, RgbaImage& out,
                      std::string& error);

}  // namespace al
