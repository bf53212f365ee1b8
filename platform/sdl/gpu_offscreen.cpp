/*
 * Builds an accelerated SDL renderer on a hidden window of the offscreen video driver. Each step
 * of open runs only if the one before it succeeded, and the destructor releases whatever was
 * reached.
 */
#include "platform/sdl/gpu_offscreen.hpp"

#include <SDL.h>

#include <cstdlib>

namespace al {

bool SdlGpuOffscreen::open(int width, int height, std::string& error) {
    setenv("LP_NUM_THREADS", "0", 0);  // the software GL's own threads (a thread sanitizer's)
    // Override priority beats a driver named in the environment; the reset after init keeps the
    // choice from reaching later video starts.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    video_ = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (video_)
        window_ = SDL_CreateWindow("offscreen", 0, 0, width, height,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (window_ != nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (renderer_ == nullptr) error = SDL_GetError();
    return renderer_ != nullptr;
}

void SdlGpuOffscreen::resize(int width, int height) {
    if (window_ != nullptr) SDL_SetWindowSize(window_, width, height);
}

SdlGpuOffscreen::~SdlGpuOffscreen() {
    // The renderer goes before the window it draws to, and the video subsystem last.
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace al
