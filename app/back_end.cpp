#include "app/back_end.hpp"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/data_folders.hpp"
#include "core/draw.hpp"
#include "core/scene_data.hpp"
#include "platform/screen_map.hpp"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace al {
namespace {

#if defined(__EMSCRIPTEN__)
// The page's data comes in two parts (cmake/web.cmake): what the title needs, there before
// main() runs, and the rest, every other picture and every sound, which the page mounts
// when it has arrived (and tells al_page_data_arrived), or before main() when the run starts
// in another scene.
// The body is JavaScript.
// clang-format off
EM_JS(int, al_page_data_whole, (), {
    return Module.restMounted ? 1 : 0;
});
// clang-format on
#endif

// Opens the window unless headless was asked for or there is no display. Opening it takes the
// better part of the launch, so the first scene's pictures are rasterised meanwhile on the
// picture worker.
void openWindow(const Options& options, SceneLibrary& scenes, const SdlRendererSettings& drawing,
                BackEnd& b, std::unique_ptr<PictureWorker>& pictures, std::ostream& logStream) {
    if (options.headless) return;
    // The run's own SIGINT/SIGTERM handlers end it cleanly; the video library keeps out.
    ::setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    const WindowSettings shape{.fullscreen = options.fullscreen};
#if !defined(__EMSCRIPTEN__)
    pictures = std::make_unique<PictureWorker>(drawing.spritesDir, PictureWorker::Mode::Thread);
    std::string ignored;  // a fault in the scene is reported when it loads
    if (const SceneData* first = scenes.get(options.scene, ignored)) {
        // The largest first: the ground, which the first frame waits for.
        std::vector<PictureRequest> wanted = scenePictures(*first);
        std::stable_sort(wanted.begin(), wanted.end(), [](const auto& x, const auto& y) {
            return x.widthUnits * x.heightUnits > y.widthUnits * y.heightUnits;
        });
        pictures->addAll(wanted, fitDesignScreen(static_cast<float>(shape.width),
                                                 static_cast<float>(shape.height)));
    }
#else
    // A page has no worker threads: its pictures are rasterised between frames, and its
    // window takes the page's size, not the shape's.
    (void)scenes;
    pictures = std::make_unique<PictureWorker>(drawing.spritesDir, PictureWorker::Mode::Inline);
#endif
    std::string why;
    b.window.emplace();
    if (!b.window->open(shape, why)) {
        b.window.reset();
        logStream << "no display (" << why << "): playing headless\n";
    }
}

}  // namespace

// Fills `b`: 1. the window, 2. the drawing, the window's renderer or an offscreen one when a
// screenshot is asked for, 3. the window's sound; their error lines go to `errors`. False: no
// offscreen renderer (told on `err`).
bool openBackEnd(const Options& options, const std::filesystem::path& assets, SceneLibrary& scenes,
                 LogSink& errors, BackEnd& b, std::ostream& err) {
    std::unique_ptr<PictureWorker> pictures;  // the window's renderer's, else dropped
    const SdlRendererSettings drawing{assets / "sprites", defaultFontFile()};
    openWindow(options, scenes, drawing, b, pictures, err);  // its notice goes with the errors
    if (b.window) {
        // The renderer first: it sets the video library's hints, which are not guarded, and
        // the sound starts the audio thread that reads them. The device opens once the first
        // frame is on the screen (FrameLoop::frame), a page's once its sounds have come too
        // (GameRun::dataArrived).
        b.renderer.emplace(b.window->renderer(), drawing, &errors);
        b.audio.emplace(defaultSoundsDir(), &errors, true);
        // The first frame waits for its background alone (made meanwhile on the desktop, in
        // the frame in a page); the launch's other pictures come in the frames after it, and
        // no frame after waits for a picture.
        b.renderer->useWorker(std::move(pictures));
        b.renderer->groundFirst();
    } else if (!options.screenshotFile.empty()) {
        // A screenshot's frame rasterises what it shows itself: it is drawn whole.
        std::string why;
        b.offscreen.emplace();
        if (!b.offscreen->open(1920, 1080, why)) {
            err << "cannot draw offscreen: " << why << '\n';
            return false;
        }
        b.renderer.emplace(b.offscreen->renderer(), drawing, &errors);
    }
    return true;
}

// True when every file of the game is there; in a page, not before its data has all arrived.
bool dataWhole() {
#if defined(__EMSCRIPTEN__)
    return al_page_data_whole() != 0;
#else
    return true;
#endif
}

}  // namespace al
