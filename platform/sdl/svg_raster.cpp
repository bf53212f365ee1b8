#include "platform/sdl/svg_raster.hpp"

#include <SDL.h>
#include <float.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>
#include <memory>

// The third-party code in a namespace of its own, every function static: no name of it can
// meet the copy inside libSDL2_image, which the game still links for PNG files. Included as a
// system header (its own style is not ours).
namespace al::nanosvg {
#define NSVG_EXPORT static
#define NANOSVG_CPLUSPLUS
#define NANOSVGRAST_CPLUSPLUS
#define NANOSVG_IMPLEMENTATION
#include <nanosvg.h>
#define NANOSVGRAST_IMPLEMENTATION
#include <nanosvgrast.h>
}  // namespace al::nanosvg

namespace al {
namespace {

using namespace al::nanosvg;

struct ImageDeleter {
    void operator()(NSVGimage* image) const { nsvgDelete(image); }
};
struct RasterizerDeleter {
    void operator()(NSVGrasterizer* r) const { nsvgDeleteRasterizer(r); }
};

bool within(float v, float scale) {
    return std::isfinite(v) && std::fabs(v) * scale <= kMaxSvgCoordinate;
}

// Why the parsed picture cannot be drawn at `scale`, or an empty text: every coordinate and
// stroke width finite and within kMaxSvgCoordinate raster px, so the rasteriser's arithmetic
// stays finite.
std::string geometryFault(const NSVGimage& image, float scale) {
    for (const NSVGshape* shape = image.shapes; shape != nullptr; shape = shape->next) {
        if (!within(shape->strokeWidth, scale))
            return "a stroke width is not a number or wider than 10 million px";
        for (const NSVGpath* path = shape->paths; path != nullptr; path = path->next)
            for (int i = 0; i < path->npts * 2; ++i)
                if (!within(path->pts[i], scale))
                    return "a coordinate is not a number or farther out than 10 million px";
    }
    return {};
}

// Parses, sizes and checks `svg`, then draws it into the pixels `target(w, h, pitch)` hands
// out, which must be cleared (all zero: the rasteriser draws over them; nullptr: none to be
// had). The reason it was refused, or an empty text.
template <typename Target>
std::string draw(std::string_view svg, int widthPixels, int heightPixels, Target target) {
    if (widthPixels < 1 || heightPixels < 1 || widthPixels > kMaxRasterPixels ||
        heightPixels > kMaxRasterPixels)
        return "asked at " + std::to_string(widthPixels) + " x " + std::to_string(heightPixels) +
               " px, outside 1 to " + std::to_string(kMaxRasterPixels);
    if (svg.size() > kMaxSvgBytes)
        return "the file is larger than " + std::to_string(kMaxSvgBytes) + " bytes";
    std::string text(svg);  // the parser writes into its input, which must end with a NUL
    std::unique_ptr<NSVGimage, ImageDeleter> image(nsvgParse(text.data(), "px", 96.0f));
    if (!image || !(image->width > 0.0f) || !(image->height > 0.0f))
        return "the rasteriser cannot parse it (no size)";
    const float scale = std::min(static_cast<float>(widthPixels) / image->width,
                                 static_cast<float>(heightPixels) / image->height);
    const float w = std::ceil(image->width * scale), h = std::ceil(image->height * scale);
    if (!(w >= 1 && h >= 1 && w <= kMaxRasterPixels && h <= kMaxRasterPixels))
        return "its width and height cannot be drawn at " + std::to_string(widthPixels) + " x " +
               std::to_string(heightPixels) + " px";
    if (std::string fault = geometryFault(*image, scale); !fault.empty()) return fault;
    std::unique_ptr<NSVGrasterizer, RasterizerDeleter> rasterizer(nsvgCreateRasterizer());
    int pitch = 0;
    unsigned char* pixels =
        rasterizer ? target(static_cast<int>(w), static_cast<int>(h), pitch) : nullptr;
    if (pixels == nullptr) return "out of memory";
    nsvgRasterize(rasterizer.get(), image.get(), 0.0f, 0.0f, scale, pixels, static_cast<int>(w),
                  static_cast<int>(h), pitch);
    const char* fault = nsvgRasterizeFault(rasterizer.get());
    return fault != nullptr ? fault : std::string();
}

}  // namespace

SvgRaster rasteriseSvg(std::string_view svg, int widthPixels, int heightPixels) {
    SvgRaster out;
    out.fault = draw(svg, widthPixels, heightPixels, [&](int w, int h, int& pitch) {
        // SDL clears a new surface's pixels (a test of the renderer holds it to that).
        out.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (out.surface == nullptr) return static_cast<unsigned char*>(nullptr);
        pitch = out.surface->pitch;
        return static_cast<unsigned char*>(out.surface->pixels);
    });
    if (!out.fault.empty() && out.surface != nullptr) {
        SDL_FreeSurface(out.surface);
        out.surface = nullptr;
    }
    return out;
}

std::string rasteriseSvg(std::string_view svg, int widthPixels, int heightPixels, RgbaImage& out) {
    out = {};
    std::string fault = draw(svg, widthPixels, heightPixels, [&](int w, int h, int& pitch) {
        out.width = w;
        out.height = h;
        out.pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4, 0);
        pitch = w * 4;
        return out.pixels.data();
    });
    if (!fault.empty()) out = {};
    return fault;
}

}  // namespace al
