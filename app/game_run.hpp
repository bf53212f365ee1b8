// One run of the game, from its options to its exit code: the platform, the scenes, the back
// end, the world, the trace, and the frames, with what plays them (autoplay, monkey, script).
#pragma once

#include <optional>
#include <ostream>
#include <string>

#include "ads/ad_networks.hpp"
#include "app/back_end.hpp"
#include "app/error_lines.hpp"
#include "app/frame_loop.hpp"
#include "app/live_reload.hpp"
#include "app/options.hpp"
#include "app/prefs.hpp"
#include "app/settings.hpp"
#include "app/stop_signals.hpp"
#include "app/trace_writer.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "core/world.hpp"
#include "platform/headless/headless.hpp"

namespace al {

// Everything one run of the game owns, declared in the order it is set up (and so torn down
// in reverse): the platform, the scenes, the back end, the ad networks, the world, the trace,
// the stop handlers and the frames.
class GameRun {
   public:
    GameRun(const Options& options, std::ostream& out, std::ostream& err);

    // Sets up the run up to its first frame. 0: the frames may begin, else the exit code of
    // a run that cannot (told on `err`).
    int open();
    // The page's start, before open(): the platform, the scenes and the back end, and, when
    // the run starts in the title with a window, its ground (sceneGround) drawn and presented
    // as the first frame, before the settings are read and the scene is launched (the page
    // shows it once the caller hands control back to the browser). open() then goes on from
    // there. 0, or the exit code of a run that cannot go on.
    int openGround();
    bool groundShown() const { return groundShown_; }

    // After open(): the launch and the first frame. False: the run is over.
    bool start();
    // One frame after the first. False: the run is over.
    bool frame();
    // After the last frame: the run's exit code, its trace and output flushed. A trace that
    // could not be written whole fails the run, whatever else it did.
    int finish();
    // Every file of the game is there now (a page's data has all arrived): scenes may load,
    // and the sounds play.
    void dataArrived();
    bool windowed() const { return backEnd_.window.has_value(); }
    bool hasNoEnd() const { return endless(options_, backEnd_); }
    // Silences the window's sound for good (a run that ended but stays on the screen).
    void hush() {
        if (backEnd_.audio) backEnd_.audio->pause(true);
    }

   private:
    static constexpr int kExitTraceLost = 3;

    // Each frame's trace goes out as the frame ends; a trace that stops is told at once, once.
    void flushTrace();
    void openPlatform();  // the headless platform and the back end's error lines
    void openScenes();

    const Options options_;  // a copy: in the browser the run outlives the caller's options
    std::ostream& out_;
    std::ostream& err_;
    BehaviourRegistry registry_;
    std::optional<HeadlessPlatform> headless_;
    std::optional<ErrorLines> errors_;  // the back end's error lines, into the world's
    SettingsResult settings_;
    std::optional<SceneLibrary> scenes_;
    BackEnd backEnd_;
    // The simulated ad networks outlive the world they join (declared before it).
    std::optional<SimulatedAdNetworks> ads_;
    std::optional<World> world_;
    ErrorLines::Attachment errorsAttached_;
    std::optional<TraceWriter> trace_;
    std::optional<LiveReload> reload_;
    std::optional<SoundPrefs> sound_;
    std::optional<StopSignals> stopSignals_;
    std::optional<FrameLoop> loop_;
    bool traceLostTold_ = false;
    bool backEndOpen_ = false;
    bool groundShown_ = false;  // openGround() presented the first frame
    std::string groundImage_;   // its picture's name, from the page's hint
    bool dataWhole_ = dataWhole();
};

}  // namespace al
