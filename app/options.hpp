// The command line of assemblyline. Parsing never exits: it returns the options or the
// message to print with the usage.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace al {

struct Options {
    bool headless = false;
    int fps = 60;            // frames per second of the virtual clock
    std::uint64_t seed = 1;  // seed of the random source
    int scene = 0;           // first scene
    std::string inputFile;   // scripted input
    std::string traceFile;   // "-" for stdout
    std::vector<std::string> watch;
    std::optional<int> untilScene;
    std::optional<double> maxTimeSeconds;
    std::string settingsFile;  // empty: assets/settings.json when present
    std::string assetsDir;     // empty: the shipped assets
    // The player's preferences folder (the sound setting). Empty: the user's own folder
    // (SDL's per-user path) with a window; headless, none: sound on, nothing remembered.
    std::string prefsDir;
    bool validate = false;
    bool listControls = false;  // print what each scene lets a script press, then exit
    bool help = false;
    bool fullscreen = false;
    std::string screenshotFile;  // PNG of the frame at `screenshotAt`, then exit
    double screenshotAt = 0;
    bool autoplay = false;      // play the line as a careful child would
    std::optional<int> loops;   // with autoplay: title to finish this many times, then exit
    bool reload = false;        // watch the scene files and pictures, show their changes
    double autoplayMiss = 0;    // with autoplay: share of moments it looks away, 0 to 1
    bool autoplayAsks = false;  // with autoplay: asks for its touches, makes none itself
    bool monkey = false;        // with autoplay: seeded random input on top (app/monkey.hpp)
    double monkeyRate = 4;      // with monkey: its actions per second on the run's clock
    bool reportMemory = false;  // log the resident memory once warmed up and at the end
};

struct OptionsResult {
    std::optional<Options> options;
    std::string error;
};

OptionsResult parseOptions(std::span<const std::string_view> args);
std::string usage();

}  // namespace al
