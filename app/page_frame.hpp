// The page's side of a run in the browser: the browser owns the loop and calls one frame of
// the run per animation frame; the page tells the run when the rest of its data has come.
#pragma once

#include <memory>

#include "app/game_run.hpp"

namespace al {

// Hands a windowed run that has shown its first frame to the browser's loop, which keeps it
// from then on. Returns at once.
void playInPage(std::unique_ptr<GameRun> run);

}  // namespace al
