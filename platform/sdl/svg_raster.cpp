#include "platform/sdl/svg_raster.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/sdl/svg_check.hpp"

namespace al {

bool rasteriseSvgFile(const std::filesystem::path& svg, int width, int height, RgbaImage& out,
                      std::string& error) {
    std::ifstream in(svg, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || text.str().empty()) {
        error = svg.string() + ": cannot be read";
        return false;
    }
    if (const std::string fault = svgTextFault(text.str()); !fault.empty()) {
        error = svg.string() + ": " + fault;
        return false;
    }
    const std::string data = text.str();
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    SDL_Surface* drawn = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    SDL_Surface* rgba =
        drawn != nullptr ? SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_RGBA32, 0) : nullptr;
    if (drawn != nullptr) SDL_FreeSurface(drawn);
    if (rgba == nullptr) {
        error = svg.string() + ": cannot be rasterised (" + SDL_GetError() + ")";
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    const auto row = static_cast<std::size_t>(rgba->w) * 4;
    out.pixels.resize(row * static_cast<std::size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(out.pixels.data() + row * static_cast<std::size_t>(y),
                    static_cast<const std::uint8_t*>(rgba->pixels) +
                        static_cast<std::size_t>(rgba->pitch) * static_cast<std::size_t>(y),
                    row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace al
