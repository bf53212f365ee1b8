// The frames of one run: the frame loop, its pacing, and what it draws and hears.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/autoplay.hpp"
#include "app/back_end.hpp"
#include "app/frame_stats.hpp"
#include "app/input_script.hpp"
#include "app/live_reload.hpp"
#include "app/monkey.hpp"
#include "app/options.hpp"
#include "app/picture_plan.hpp"
#include "core/pause.hpp"
#include "core/world.hpp"
#include "platform/draw_list.hpp"
#include "platform/headless/headless.hpp"
#include "platform/sdl/sdl_window.hpp"

namespace al {

// What the frame loop keeps from one frame to the next besides the world.
struct LoopState {
    DrawList drawList;                           // reused: no allocation per frame
    WindowEvents events;                         // likewise
    std::chrono::steady_clock::time_point last;  // when the last window frame was timed
    bool reachedScene = false;                   // --until-scene has loaded
    bool firstPresented = false;
    // For benchmarks: a window's frames on the virtual clock (AL_FRAME_CLOCK=virtual), the
    // same run whatever the machine's speed; with AL_FRAME_CLOCK=unpaced also one after the
    // other as fast as they are drawn, not held to the screen's pace, so a long run takes less
    // time.
    bool virtualClock = false;
    int exitCode = 0;
};

// A headless run with nothing that ends it would otherwise spin a core flat out, forever.
bool endless(const Options& o, const BackEnd& b);

// For launch benchmarks: with AL_FIRST_FRAME_FD set, one byte is written to that file
// descriptor when the first frame is on the screen. In the browser the page hears it
// through Module.onFirstFrame.
void reportFirstFrame();

// The frames of one run, on the virtual clock or the window's real time, until the window
// closes, the screenshot is taken, --until-scene, --max-time, the autoplay ends, or a stop
// signal. One frame is one call, so that whoever owns the loop calls it: the desktop in a
// plain loop, the browser from its animation frames. `reload` (--reload) looks at the asset
// files between frames.
class FrameLoop {
   public:
    // `keepsPrefs`: the run writes the player's preferences back (the monkey then spares the
    // sound button too).
    FrameLoop(const Options& options, World& world, BackEnd& b, SceneLibrary& scenes,
              std::vector<ScriptAction> script, LiveReload* reload, bool keepsPrefs,
              std::ostream& log, std::ostream& err);
    ~FrameLoop() { unhook(); }
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Launches the world and shows its first frame. False: there is no scene to stay in (its
    // error line said why); the run is over.
    bool start();
    // The run's first frame is on the screen already (the page's ground, drawn before the
    // loop was made): it is not reported again.
    void firstFrameShown() { s_.firstPresented = true; }

    // One frame after the first. False: the run is over and nothing was done.
    bool frame();

    // Every file of the game is there now: pictures asked for before are read again.
    void filesArrived() {
        if (plan_) plan_->filesArrived();
    }

    // After the last frame: the exit code of the run.
    int finish();

   private:
    // The frame on the screen, then what waits for the time between frames: the textures of
    // a scene left behind go, and the page rasterises a piece of what is asked for.
    void show();
    // The page's share of a frame for rasterising between frames (a picture that takes
    // longer is finished first: the rasteriser cannot stop halfway).
    static constexpr double kPageRasterSeconds = 0.006;

    // One `memory:` line with the resident memory now (and, at the end, how much it grew since
    // the warm figure). Returns the figure in kB (0 where the system does not tell it).
    std::uint64_t reportMemory(const char* when);

    void unhook() {  // the world's hooks refer to this loop
        world_.onSceneLoaded = nullptr;
        world_.onLoadRefused = nullptr;
    }

    const Options& options_;
    World& world_;
    BackEnd& b_;
    std::ostream& log_;
    std::ostream& err_;
    LiveReload* reload_;
    PauseControl pause_;
    InputPlayer player_;
    std::optional<Autoplay> autoplay_;
    std::optional<Monkey> monkey_;
    std::optional<PicturePlan> plan_;  // in a window only
    FrameTimes times_;
    std::optional<std::uint64_t> warmKilobytes_;  // --report-memory: the figure once warmed up
    LoopState s_;
    const VirtualClock clock_;
    bool launched_ = false;
    bool paced_ = false;
    bool running_ = false;
    std::chrono::steady_clock::time_point start_;
};

}  // namespace al
