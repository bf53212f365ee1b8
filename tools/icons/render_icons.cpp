// Makes the icons (the page's and the menu's) from our SVG pictures at build time, with the
// rasteriser the game draws its sprites with:
//
//   render_icons OUT_DIR SVG SIZE NAME [SVG SIZE NAME ...]
//
// writes OUT_DIR/NAME, a PNG of SIZE x SIZE pixels, for each triple. Exit status 0 when all
// were written, 1 after the first fault (named on stderr), 2 on a usage error.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "platform/file_limits.hpp"
#include "platform/sdl/png_io.hpp"
#include "platform/sdl/svg_check.hpp"
#include "platform/sdl/svg_raster.hpp"

namespace {

// The picture in `svg` drawn at `size` x `size` pixels. False with `error` naming the file: it
// cannot be read, uses what the rasteriser does not draw, or the rasteriser refuses it.
bool rasteriseFile(const std::filesystem::path& svg, int size, al::RgbaImage& out,
                   std::string& error) {
    const std::string text = al::readFileHead(svg, al::kMaxSvgBytes + 1).value_or(std::string());
    std::string fault = text.empty() ? "cannot be read" : al::svgTextFault(text);
    if (fault.empty()) fault = al::rasteriseSvg(text, size, size, out);
    if (fault.empty()) return true;
    error = svg.string() + ": " + fault;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5 || (argc - 2) % 3 != 0) {
        std::cerr << "usage: render_icons OUT_DIR SVG SIZE NAME [SVG SIZE NAME ...]\n";
        return 2;
    }
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    for (int i = 2; i + 2 < argc; i += 3) {
        const int size = std::atoi(argv[i + 1]);
        if (size < 16 || size > 4096) {
            std::cerr << "render_icons: size " << argv[i + 1] << " is not 16 to 4096 pixels\n";
            return 2;
        }
        al::RgbaImage image;
        std::string error;
        if (!rasteriseFile(argv[i], size, image, error) ||
            !al::writePng((out / argv[i + 2]).string(), image, error)) {
            std::cerr << "render_icons: " << error << '\n';
            return 1;
        }
    }
    return 0;
}
