/*
 * Judges an SVG in two stages, each returning a reason or an empty text. Cheap text checks run
 * first; only text that passes them is rasterised at a small size, and the alpha channel is
 * scanned for a mark.
 */
#include "platform/sdl/svg_check.hpp"

#include <SDL.h>

#include <optional>

#include "platform/file_limits.hpp"
#include "platform/sdl/svg_raster.hpp"

namespace al {

std::string svgTextFault(const std::string& svg) {
    if (svg.empty()) return "the file is empty";
    if (svg.size() > kMaxPictureFileBytes)
        return tooLargeFault(kMaxPictureFileBytes, "a picture file");
    const std::size_t open = svg.find("<svg");
    if (open == std::string::npos) return "not an SVG picture (no <svg> element)";
    const std::size_t end = svg.find_last_not_of(" \t\r\n");
    const std::string closing = "</svg>";
    // Testing the length first keeps the unsigned subtraction from wrapping: "<svg>" has end = 4,
    // and 5 < 6 already means cut short.
    if (end + 1 < closing.size() ||
        svg.compare(end + 1 - closing.size(), closing.size(), closing) != 0)
        return "the file is cut short (it does not end with </svg>)";
    return {};
}

std::string pictureFileFault(const std::filesystem::path& file) {
    // One byte beyond the limit is asked for, so an oversized file fails the size check instead of
    // passing as one exactly at the limit.
    const std::optional<std::string> head = readFileHead(file, kMaxPictureFileBytes + 1);
    if (!head) return "no such picture file";
    const std::string& svg = *head;
    if (std::string fault = svgTextFault(svg); !fault.empty()) return fault;

    const SvgRaster raster = rasteriseSvg(svg, 48, 48);
    if (raster.surface == nullptr) return "the rasteriser refuses it: " + raster.fault;
    SDL_Surface* s = raster.surface;
    bool drawn = false;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h && !drawn; ++y) {
        const auto* row = static_cast<const Uint8*>(s->pixels) + y * s->pitch;
        // RGBA32 stores bytes in the order R, G, B, A, so pixel 2 has its alpha at byte 11.
        for (int x = 0; x < s->w && !drawn; ++x) drawn = row[x * 4 + 3] != 0;
    }
    SDL_UnlockSurface(s);
    SDL_FreeSurface(s);
    return drawn ? std::string() : "it draws nothing";
}

}  // namespace al
