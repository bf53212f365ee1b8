#include "platform/sdl/sdl_window.hpp"

#include <SDL.h>

#include <algorithm>
#include <string>

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace al {

SdlWindow::~SdlWindow() {
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    if (window_ != nullptr) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool SdlWindow::open(const WindowSettings& s, std::string& error) {
    // Touch and mouse are both taken as they come; the copies SDL makes are dropped by the
    // pointer filter, so leave SDL's synthesis on (a desktop needs mouse, a phone touch).
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
#if defined(__linux__) && !defined(__ANDROID__)
    // A desktop without a display server: say so before SDL tries (and complains about) each
    // of its drivers. SDL_VIDEODRIVER still picks one by hand.
    if (SDL_getenv("DISPLAY") == nullptr && SDL_getenv("WAYLAND_DISPLAY") == nullptr &&
        SDL_getenv("SDL_VIDEODRIVER") == nullptr) {
        error = "neither DISPLAY nor WAYLAND_DISPLAY is set";
        return false;
    }
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = SDL_GetError();
        return false;
    }
    // With no screen SDL may fall back to a driver that shows nothing: that is no display.
    const std::string driver =
        SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") {
        error = "the video driver \"" + driver + "\" shows nothing";
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SDL_Rect place{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, s.width, s.height};
    if (s.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
        // Only a window manager resizes a window to fill the screen; with none (a kiosk) the
        // window keeps the size it was made with while SDL reports the screen's. So it is made
        // as large as the screen and where the screen is.
        SDL_Rect screen;
        if (SDL_GetDisplayBounds(0, &screen) == 0 && screen.w > 0 && screen.h > 0) place = screen;
    }
    window_ = SDL_CreateWindow(s.title.c_str(), place.x, place.y, place.w, place.h, flags);
    if (window_ == nullptr) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    renderer_ =
        SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, 320, 180);
    SDL_DisplayMode mode{};
    if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
        framePeriodSeconds_ = 1.0 / mode.refresh_rate;
    return true;
}

void SdlWindow::poll(WindowEvents& out, const Letterbox& drawnBox) {
    // Window pixels may differ from the renderer's output pixels on high-DPI screens.
    int winW = 1, winH = 1, outW = 1, outH = 1;
    float kx = 1, ky = 1;
    Letterbox box = drawnBox;
    auto measure = [&] {
        SDL_GetWindowSize(window_, &winW, &winH);
        SDL_GetRendererOutputSize(renderer_, &outW, &outH);
        kx = static_cast<float>(outW) / static_cast<float>(std::max(winW, 1));
        ky = static_cast<float>(outH) / static_cast<float>(std::max(winH, 1));
    };
    measure();
    using Raw = PointerFilter::Raw;
    auto feed = [&](Raw raw) {
        if (auto s = filter_.accept(raw, box)) out.pointers.push_back(*s);
    };
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT:
                out.quit = true;
                break;
            case SDL_KEYDOWN:
                // A grown-up's way out, also where no window manager draws a close button
                // (a kiosk, a full screen); no single key a child might hit ends the game.
                if (e.key.keysym.sym == SDLK_q && (e.key.keysym.mod & KMOD_CTRL) != 0)
                    out.quit = true;
                break;
            case SDL_WINDOWEVENT:
                // Pointer events after a resize are in the new shape, which the next frame
                // draws with the letterbox fitted to the new output size.
                if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
                    out.exposed = true;
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    measure();
                    box = fitDesignScreen(static_cast<float>(outW), static_cast<float>(outH));
                }
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                    e.window.event == SDL_WINDOWEVENT_HIDDEN)
                    hidden_ = true;
                if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                    e.window.event == SDL_WINDOWEVENT_SHOWN ||
                    e.window.event == SDL_WINDOWEVENT_EXPOSED)
                    hidden_ = false;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) unfocused_ = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) unfocused_ = false;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                hidden_ = true;
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                hidden_ = false;
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button != SDL_BUTTON_LEFT) break;
                feed({Raw::Source::Mouse, e.button.which == SDL_TOUCH_MOUSEID,
                      e.type == SDL_MOUSEBUTTONDOWN ? PointerSample::Op::Down
                                                    : PointerSample::Op::Up,
                      static_cast<float>(e.button.x) * kx, static_cast<float>(e.button.y) * ky, 0});
                break;
            case SDL_MOUSEMOTION:
                feed({Raw::Source::Mouse, e.motion.which == SDL_TOUCH_MOUSEID,
                      PointerSample::Op::Move, static_cast<float>(e.motion.x) * kx,
                      static_cast<float>(e.motion.y) * ky, 0});
                break;
            case SDL_FINGERDOWN:
            case SDL_FINGERUP:
            case SDL_FINGERMOTION: {
                const PointerSample::Op op = e.type == SDL_FINGERDOWN ? PointerSample::Op::Down
                                             : e.type == SDL_FINGERUP ? PointerSample::Op::Up
                                                                      : PointerSample::Op::Move;
                // Touch positions are fractions of the window.
                feed({Raw::Source::Touch, e.tfinger.touchId == SDL_MOUSE_TOUCHID, op,
                      e.tfinger.x * static_cast<float>(outW),
                      e.tfinger.y * static_cast<float>(outH),
                      static_cast<long long>(e.tfinger.fingerId)});
                break;
            }
            default:
                break;
        }
    }
    out.hidden = hidden_;
    out.unfocused = unfocused_;
#if defined(__EMSCRIPTEN__)
    out.portrait = winH > winW;  // measured after the batch's last resize
#endif
}

void SdlWindow::waitForEvent() {
    SDL_WaitEventTimeout(nullptr, 250);
}

void SdlWindow::present() {
    SDL_RenderPresent(renderer_);
    nextFrame_ = std::chrono::steady_clock::now() +
                 std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                     std::chrono::duration<double>(framePeriodSeconds_));
}

void SdlWindow::unpace() {
    SDL_RenderSetVSync(renderer_, 0);
    framePeriodSeconds_ = 0;
}

void SdlWindow::waitForNextFrame() {
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(framePeriodSeconds_));
    const auto now = std::chrono::steady_clock::now();
    // A frame long overdue (a stall) starts the count again rather than rushing to catch up.
    if (nextFrame_ + period < now) nextFrame_ = now;
#if defined(__EMSCRIPTEN__)
        // The page's animation frames pace its loop; it must not block.
#else
    if (nextFrame_ > now)
        SDL_Delay(static_cast<Uint32>(
            std::chrono::ceil<std::chrono::milliseconds>(nextFrame_ - now).count()));
#endif
    nextFrame_ += period;
}

std::string SdlWindow::rendererName() const {
    SDL_RendererInfo info{};
    if (renderer_ == nullptr || SDL_GetRendererInfo(renderer_, &info) != 0) return "none";
    return info.name;
}

void SdlOffscreen::flush() {
    SDL_RenderFlush(renderer_);
}

void SdlWindow::setCursorVisible(bool on) {
    SDL_ShowCursor(on ? SDL_ENABLE : SDL_DISABLE);
}

SdlOffscreen::~SdlOffscreen() {
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (surface_ != nullptr) SDL_FreeSurface(surface_);
}

bool SdlOffscreen::open(int width, int height, std::string& error) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (surface_ != nullptr) renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (renderer_ == nullptr) error = SDL_GetError();
    return renderer_ != nullptr;
}

#if defined(__EMSCRIPTEN__)
// Browsers open a new page only inside a user's gesture. The game presses a button in the
// frame after the release, which in most browsers is still within the gesture's activation:
// the page opens at once. Where it is not (no activation left, or a browser without the
// activation API that blocked the page), the address waits for the next release on the
// page, which is a gesture of its own.
// The body is JavaScript.
// clang-format off
EM_JS(int, al_open_in_page, (const char* address), {
    const url = UTF8ToString(address);
    const openNow = () => {
        const page = window.open(url, "_blank");
        if (page) page.opener = null;
        return page !== null;
    };
    const activation = navigator.userActivation;
    if ((!activation || activation.isActive) && openNow()) return 1;
    Module.pendingUrl = url;
    if (!Module.pendingUrlListener) {
        Module.pendingUrlListener = () => {
            if (!Module.pendingUrl) return;
            const page = window.open(Module.pendingUrl, "_blank");
            if (page) page.opener = null;
            Module.pendingUrl = null;
        };
        for (const type of ["pointerup", "touchend", "click"])
            document.addEventListener(type, Module.pendingUrlListener, true);
    }
    return 1;
});
// clang-format on
#endif

bool SdlUrlOpener::open(std::string_view url) {
    if (!isWebAddress(url)) return false;
    const std::string u(url);
#if defined(__EMSCRIPTEN__)
    return al_open_in_page(u.c_str()) != 0;
#else
    return SDL_OpenURL(u.c_str()) == 0;
#endif
}

}  // namespace al
