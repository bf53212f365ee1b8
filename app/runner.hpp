// Runs the game from parsed options: validation, or a headless run with its trace,
// scripted input and watch samples. Returns the process exit code.
#pragma once

#include <filesystem>
#include <ostream>

#include "app/options.hpp"

namespace al {

int runGame(const Options& options, std::ostream& out, std::ostream& err);

std::filesystem::path defaultAssetsDir();
std::filesystem::path defaultSoundsDir();  // the Ogg clips the build made
std::filesystem::path defaultFontFile();   // the label font cut to the game's glyphs

}  // namespace al
