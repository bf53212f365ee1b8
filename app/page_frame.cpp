#include "app/page_frame.hpp"

#include <emscripten.h>

#include <exception>
#include <iostream>
#include <utility>

namespace al {
namespace {

// The browser owns the page's loop: the run lives on the heap, and each animation frame is
// one frame of it. A run ends in the browser only when its options say so (--max-time and
// the like, for tests): then the loop stops, the sound is paused and the page hears the exit
// code through Module.onGameEnd. The run is left standing, so the canvas keeps its last
// picture (closing the window would blank it); the page has nothing else to do.
// The body is JavaScript.
// clang-format off
EM_JS(void, al_page_game_end, (int exitCode), {
    if (Module.onGameEnd) Module.onGameEnd(exitCode);
});
// clang-format on

GameRun* gPageRun = nullptr;            // the page's run, once its frames have begun
PageStart gStart = PageStart::Started;  // what the next frame does: open and start, or a frame

// The run's next step: the rest of its start (then the launch and its first frame) or a frame.
// The exit code of a run that is over, else -1.
int step(GameRun& run) {
    if (std::exchange(gStart, PageStart::Started) == PageStart::Started)
        return run.frame() ? -1 : run.finish();
    if (const int exitCode = run.open(); exitCode != 0) return exitCode;
    return run.start() ? -1 : run.finish();
}

void browserFrame(void* arg) {
    auto* run = static_cast<GameRun*>(arg);
    int exitCode = -1;
    try {
        exitCode = step(*run);
    } catch (const std::exception& e) {
        // Game code is guarded inside the frame; this is the last net for the rest.
        std::cerr << "assemblyline: " << e.what() << '\n';
        exitCode = 1;
    }
    if (exitCode < 0) return;
    gPageRun = nullptr;
    emscripten_cancel_main_loop();
    run->hush();
    al_page_game_end(exitCode);
}

}  // namespace

void playInPage(std::unique_ptr<GameRun> run, PageStart start) {
    gPageRun = run.get();
    gStart = start;
    emscripten_set_main_loop_arg(browserFrame, run.release(), 0, 0);
}

}  // namespace al

// The page calls this when the rest of its data is mounted, between frames.
extern "C" EMSCRIPTEN_KEEPALIVE void al_page_data_arrived() {
    if (al::gPageRun != nullptr) al::gPageRun->dataArrived();
}
