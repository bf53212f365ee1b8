// libFuzzer target: bytes as a picture file, through the path a picture takes to the screen:
// the text check, then the parser and rasteriser the renderer draws with, at a size the
// input's length picks (16 to 160 px). Any bytes give pixels that fit the size, or a reason.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sdl/svg_check.hpp"
#include "platform/sdl/svg_raster.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string svg(reinterpret_cast<const char*>(data), size);
    (void)al::svgTextFault(svg);
    // The rasteriser sees the text even where the check would stop it: it must hold up alone.
    const int side = 16 + static_cast<int>(size % 4) * 48;
    al::RgbaImage image;
    const std::string fault = al::rasteriseSvg(svg, side, side, image);
    const bool drawn = image.width > 0 && image.height > 0;
    if (drawn == !fault.empty()) __builtin_trap();
    // Rounding up of the scaled size may give one pixel more, as SDL2_image's did.
    if (image.width > side + 1 || image.height > side + 1 ||
        image.pixels.size() != static_cast<std::size_t>(image.width * image.height * 4))
        __builtin_trap();
    return 0;
}
