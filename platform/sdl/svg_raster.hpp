// The game's one SVG rasteriser, on the desktop and in the page alike: the nanosvg parser and
// rasteriser of third_party/nanosvg/ (mended there, and bounded), in place of the copy inside
// SDL2_image, which cannot be bounded from outside. A picture that would read out of bounds,
// run without end or take more than a bounded amount of memory and time is refused, with the
// reason.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/sdl/png_io.hpp"

struct SDL_Surface;

namespace al {

// The bounds a picture is held to beside the rasteriser's own (third_party/nanosvg/
// nanosvgrast.h, NSVG__MAX_*: 262,144 points a path, 1,048,576 edges and 10,000 dashes a
// picture, 16.8 million steps of work and 32 more a pixel of the raster).
inline constexpr std::size_t kMaxSvgBytes = 1 << 20;  // the SVG text
inline constexpr int kMaxRasterPixels = 4096;         // each side of the raster asked for
inline constexpr float kMaxSvgCoordinate = 1e7f;      // |x|, |y| and stroke widths, in raster px

struct SvgRaster {
    SDL_Surface* surface = nullptr;  // RGBA32, the caller's to free; nullptr: refused
    std::string fault;               // why it was refused; empty when there is a surface
};

// Draws `svg` as SDL2_image's IMG_LoadSizedSVG_RW does: parsed at 96 dpi in px units, scaled
// by min(widthPixels / width, heightPixels / height) so the aspect is kept, into a surface of
// ceil(width * scale) x ceil(height * scale) with straight (not premultiplied) alpha. Both
// sizes must be 1 to kMaxRasterPixels. Thread-safe: nothing is shared between calls.
SvgRaster rasteriseSvg(std::string_view svg, int widthPixels, int heightPixels);

// The same drawing into plain pixels (no SDL): the reason it was refused, or an empty text.
std::string rasteriseSvg(std::string_view svg, int widthPixels, int heightPixels, RgbaImage& out);

}  // namespace al
