// render_icon: the menu icon at the sizes an icon theme wants, at build time.
//
//   render_icon ICON.svg SIZE OUT.png
//
// Exit status: 0 written, 1 the picture cannot be read or the file written, 2 wrong use.
#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/sdl/svg_png.hpp"

int main(int argc, char** argv) {
    const int size = argc == 4 ? std::atoi(argv[2]) : 0;
    if (size < 16 || size > 1024) {
        std::cerr << "usage: render_icon ICON.svg SIZE(16 to 1024) OUT.png\n";
        return 2;
    }
    std::string error;
    if (!al::svgToPng(argv[1], size, argv[3], error)) {
        std::cerr << "render_icon: " << error << "\n";
        return 1;
    }
    return 0;
}
