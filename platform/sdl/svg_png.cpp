/*
 * Rasterises an SVG through SDL2_image and saves it as PNG, reporting a failure as the path
 * concerned plus the library's message.
 */
#include "platform/sdl/svg_png.hpp"

#include <SDL.h>
#include <SDL_image.h>

namespace al {

bool svgToPng(const std::string& svgPath, int sizePixels, const std::string& pngPath,
              std::string& error) {
    SDL_RWops* rw = SDL_RWFromFile(svgPath.c_str(), "rb");
    if (rw == nullptr) {
        error = svgPath + ": " + SDL_GetError();
        return false;
    }
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, sizePixels, sizePixels);
    // The loader leaves the stream open, so it is closed here, before the null check, for both
    // outcomes.
    SDL_RWclose(rw);
    if (surface == nullptr) {
        error = svgPath + ": " + IMG_GetError();
        return false;
    }
    const bool ok = IMG_SavePNG(surface, pngPath.c_str()) == 0;
    if (!ok) error = pngPath + ": " + IMG_GetError();
    SDL_FreeSurface(surface);
    return ok;
}

}  // namespace al
