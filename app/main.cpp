// assemblyline: the game's entry point. See README.md for the command line.
#include <iostream>
#include <string_view>
#include <vector>

#include "app/options.hpp"
#include "app/runner.hpp"

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    const al::OptionsResult parsed = al::parseOptions(args);
    if (!parsed.options) {
        std::cerr << "assemblyline: " << parsed.error << "\n" << al::usage();
        return 2;
    }
    try {
        return al::runGame(*parsed.options, std::cout, std::cerr);
    } catch (const std::exception& e) {
        // Game code is guarded inside the frame loop; this is the last net for the rest.
        std::cerr << "assemblyline: " << e.what() << '\n';
        return 1;
    }
}
