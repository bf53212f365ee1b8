// The page's side of a run in the browser: the browser owns the loop and calls one frame of
// the run per animation frame; the page tells the run when the rest of its data has come.
#pragma once

#include <memory>

#include "app/game_run.hpp"

namespace al {

// Where a run handed to the page's loop stands: opened up to its ground (GameRun::openGround),
// its first browser frame opens and starts it; or started, its first frame shown.
enum class PageStart { Open, Started };

// Hands a windowed run that has shown its first frame to the browser's loop, which keeps it
// from then on. Returns at once.
void playInPage(std::unique_ptr<GameRun> run, PageStart start);

}  // namespace al
