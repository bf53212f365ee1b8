// The game's window: landscape, resizable, optionally fullscreen, with a vsynced renderer.
// Turns SDL's events into pointer samples of the design screen (mouse and touch merged).
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/platform.hpp"
#include "platform/screen_map.hpp"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;

namespace al {

struct WindowSettings {
    int width = 1280, height = 720;
    bool fullscreen = false;
    std::string title = "Assembly Line";
};

struct WindowEvents {
    std::vector<PointerSample> pointers;
    bool quit = false;
    bool hidden = false;     // minimised or in the background: nothing to draw, sound paused
    bool unfocused = false;  // another window took the focus (until this one gets it back)
    // In the page: the window (the page's canvas) is taller than wide, a phone held upright.
    // Elsewhere always false: a phone's app is held in landscape (SDL_HINT_ORIENTATIONS), and a
    // desktop window may take any shape.
    bool portrait = false;
    bool exposed = false;  // uncovered or resized since the last poll: what it showed is lost
};

class SdlWindow {
   public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    // Opens the window; false with `error` set when there is no display.
    bool open(const WindowSettings& settings, std::string& error);
    // Collects what happened since the last call; `box` maps window pixels to the design
    // (after a resize in the batch, the box fitted to the new size is used instead).
    void poll(WindowEvents& out, const Letterbox& box);
    // Blocks until something happens (used while hidden, to spare the battery).
    void waitForEvent();
    // Shows the frame drawn; a vsynced renderer holds the loop to the screen's pace here.
    void present();
    // For a frame with nothing new to show: waits until the next frame is due, one refresh
    // of the screen after the last one, as a present would have.
    void waitForNextFrame();
    // Presents without waiting for the screen (benchmarks that run ahead of real time).
    void unpace();

    SDL_Renderer* renderer() const { return renderer_; }
    // The driver behind the renderer ("opengl", "software", ...), for reports.
    std::string rendererName() const;
    void setCursorVisible(bool on);

   private:
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    PointerFilter filter_;
    bool hidden_ = false;
    double framePeriodSeconds_ = 1.0 / 60;
    std::chrono::steady_clock::time_point nextFrame_{};
    // Only a loss of the focus counts: a window that never had it (no window manager gives it)
    // is not away.
    bool unfocused_ = false;
};

// A renderer that draws into memory (the software renderer on a surface): frames drawn
// with the same code as the window's, for screenshots without a display.
class SdlOffscreen {
   public:
    SdlOffscreen() = default;
    ~SdlOffscreen();
    SdlOffscreen(const SdlOffscreen&) = delete;
    SdlOffscreen& operator=(const SdlOffscreen&) = delete;
    bool open(int width, int height, std::string& error);
    SDL_Renderer* renderer() const { return renderer_; }
    // Carries out every drawing command issued so far.
    void flush();

   private:
    ::SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

// Opens an address with the system's handler, never through a shell; only http(s).
class SdlUrlOpener final : public UrlOpener {
   public:
    bool open(std::string_view url) override;
};

}  // namespace al
