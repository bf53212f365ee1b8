// The window back end of a run: window, drawing and sound, or what of it a headless run uses.
#pragma once

#include <filesystem>
#include <optional>
#include <ostream>

#include "app/options.hpp"
#include "platform/headless/headless.hpp"
#include "platform/platform.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"

namespace al {

class SceneLibrary;

// The window back end, or the pieces of it a headless run still uses. Headless there is no
// window and no mixer (the recording audio of HeadlessPlatform plays), and a renderer only
// offscreen for a screenshot. Members are built in this order and torn down in reverse.
struct BackEnd {
    std::optional<SdlWindow> window;
    std::optional<SdlAudio> audio;
    SdlUrlOpener urls;
    std::optional<SdlOffscreen> offscreen;
    std::optional<SdlFrameRenderer> renderer;

    // The headless platform, with the window's sound and browser when there is a window.
    Platform platform(HeadlessPlatform& headless) {
        Platform p = headless.platform();
        if (window) {
            p.audio = &*audio;
            p.urls = &urls;
        }
        return p;
    }
};

// Fills `b`: 1. the window, 2. the drawing, the window's renderer or an offscreen one when a
// screenshot is asked for, 3. the window's sound; their error lines go to `errors`. False: no
// offscreen renderer (told on `err`).
bool openBackEnd(const Options& options, const std::filesystem::path& assets, SceneLibrary& scenes,
                 LogSink& errors, BackEnd& b, std::ostream& err);

// True when every file of the game is there; in a page, not before its data has all arrived.
bool dataWhole();

}  // namespace al
