// Runs the game from parsed options: validation, the list of controls, or a run (headless or
// in a window) with its trace, scripted input and watch samples. Returns the process exit code.
#pragma once

#include <ostream>

#include "app/data_folders.hpp"  // the default data folders, which the runner's callers use too
#include "app/options.hpp"

namespace al {

int runGame(const Options& options, std::ostream& out, std::ostream& err);

}  // namespace al
