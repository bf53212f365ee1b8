/*
 * Moves pictures between files and tightly packed RGBA bytes through short-lived SDL surfaces.
 * Both directions return false with a message in `error` on failure.
 */
#include "platform/sdl/png_io.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace al {

bool readPng(const std::string& path, RgbaImage& out, std::string& error) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (loaded == nullptr) {
        error = path + ": " + IMG_GetError();
        return false;
    }
    // Conversion makes a new surface with bytes in R, G, B, A order on any machine, so the loaded
    // one can be freed before the result is checked.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        error = path + ": " + SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.pixels.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    // Copied row by row because a surface's pitch may exceed width * 4, while `out` has no
    // padding.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            out.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->w) * 4,
            static_cast<const std::uint8_t*>(rgba->pixels) +
                static_cast<std::ptrdiff_t>(y) * rgba->pitch,
            static_cast<std::size_t>(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    return true;
}

bool writePng(const std::string& path, const RgbaImage& image, std::string& error) {
    // The surface borrows the caller's pixels, which must hold width * height * 4 bytes; freeing
    // it leaves them alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(image.pixels.data()), image.width, image.height, 32,
        image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (s == nullptr) {
        error = SDL_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(s, path.c_str()) == 0;
    if (!ok) error = path + ": " + IMG_GetError();
    SDL_FreeSurface(s);
    return ok;
}

}  // namespace al
