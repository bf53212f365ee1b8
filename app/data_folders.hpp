// Where the game's data folders are: beside the executable when packaged, in
// ../share/assemblyline/ from it when installed, else where the build put them.
#pragma once

#include <filesystem>

#include "app/options.hpp"

namespace al {

std::filesystem::path defaultAssetsDir();
std::filesystem::path defaultSoundsDir();  // the Ogg clips the build made
std::filesystem::path defaultFontFile();   // the label font cut to the game's glyphs

// --assets, else the default.
std::filesystem::path assetsDirOf(const Options& options);

}  // namespace al
