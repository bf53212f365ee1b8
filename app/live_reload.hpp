// Live reload for laying out a station (--reload): the scene files (sceneNN.json) and pictures
// (*.svg) of the assets folder are watched by their modification times and sizes, looked at
// from the frame loop between frames; no thread, no file-system events.
//
// A changed picture is dropped from the renderer's cache, so the next frame reads its file
// again. A changed scene file is read again: accepted, its data replaces the cached data, and
// when it is the current scene's file that scene loads again through the world's normal load
// (its start handlers run again, at the end of the next frame); refused, its one error line is
// written and the data read before stays in use, so the scene on the screen plays on.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>

namespace al {

class SceneLibrary;
class SdlFrameRenderer;
class World;

struct LiveReloadSettings {
    std::filesystem::path spritesDir;  // the pictures, <image>.svg; empty: none watched
    double periodSeconds = 0.25;       // real time between two looks at the folders
};

class LiveReload {
   public:
    // Takes the files as they are now: only what changes from here on is acted on.
    // `renderer` may be nullptr (nothing drawn: headless); both must outlive this object.
    LiveReload(SceneLibrary& scenes, SdlFrameRenderer* renderer, LiveReloadSettings settings);

    // Looks at the folders once `periodSeconds` have passed since the last look. Call between
    // frames: a scene load it asks for is carried out at the end of the next frame.
    void poll(World& world, std::chrono::steady_clock::time_point now);
    // Looks at once and acts on every file that changed or appeared since the last look. A
    // file that is gone is left alone (an editor saving by rename removes it for a moment).
    void scan(World& world);

   private:
    struct Stamp {
        std::filesystem::file_time_type written;
        std::uintmax_t size = 0;  // a write within the clock's granularity still shows
        bool operator==(const Stamp&) const = default;
    };
    using Stamps = std::map<std::filesystem::path, Stamp>;
    Stamps look() const;
    void sceneChanged(World& world, const std::filesystem::path& file);

    SceneLibrary& scenes_;
    SdlFrameRenderer* renderer_;
    LiveReloadSettings settings_;
    Stamps stamps_;
    std::chrono::steady_clock::time_point lastLook_;
};

}  // namespace al
