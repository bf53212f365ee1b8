// A hidden window with a GPU renderer and no screen (SDL's offscreen video driver): the
// window's drawing path, for tests on a machine without a display.
#pragma once

#include <string>

struct SDL_Renderer;
struct SDL_Window;

namespace al {

class SdlGpuOffscreen {
   public:
    SdlGpuOffscreen() = default;
    ~SdlGpuOffscreen();
    SdlGpuOffscreen(const SdlGpuOffscreen&) = delete;
    SdlGpuOffscreen& operator=(const SdlGpuOffscreen&) = delete;
    // False: no such renderer here (`error` says why).
    bool open(int width, int height, std::string& error);
    SDL_Renderer* renderer() const { return renderer_; }
    void resize(int width, int height);

   private:
    bool video_ = false;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

}  // namespace al
