#include "app/runner.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ads/ad_networks.hpp"
#include "app/autoplay.hpp"
#include "app/behaviour_table.hpp"
#include "app/error_lines.hpp"
#include "app/input_script.hpp"
#include "app/list_controls.hpp"
#include "app/live_reload.hpp"
#include "app/monkey.hpp"
#include "app/pause_causes.hpp"
#include "app/picture_plan.hpp"
#include "app/prefs.hpp"
#include "app/resident_memory.hpp"
#include "app/settings.hpp"
#include "app/trace_writer.hpp"
#include "app/validate.hpp"
#include "core/draw.hpp"
#include "core/game_time.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "core/world.hpp"
#include "game/run_state.hpp"
#include "game/scene_table.hpp"
#include "platform/file_limits.hpp"
#include "platform/headless/headless.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"

#if defined(__unix__)
#include <unistd.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace al {
namespace {

// For launch benchmarks: with AL_FIRST_FRAME_FD set, one byte is written to that file
// descriptor when the first frame is on the screen. In the browser the page hears it
// through Module.onFirstFrame.
void reportFirstFrame() {
#if defined(__EMSCRIPTEN__)
    EM_ASM({
        if (Module.onFirstFrame) Module.onFirstFrame();
    });
#elif defined(__unix__)
    const char* fd = std::getenv("AL_FIRST_FRAME_FD");
    if (fd == nullptr) return;
    const int n = std::atoi(fd);
    if (n > 2) (void)!::write(n, "!", 1);
#endif
}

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

// True when every file of the game is there; in a page, not before its data has all arrived.
bool dataWhole() {
#if defined(__EMSCRIPTEN__)
    return al_page_data_whole() != 0;
#else
    return true;
#endif
}

nlohmann::ordered_json vec(Vec3 v) {
    return {v.x, v.y, v.z};
}

// One `watch` event per watched object that can be found this frame.
void sampleWatched(World& world, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        SceneObject* o = world.findObject(name);
        if (o == nullptr) continue;
        nlohmann::ordered_json rgba = nullptr;
        if (o->sprite)
            rgba = {o->sprite->tint.r, o->sprite->tint.g, o->sprite->tint.b, o->sprite->tint.a};
        const Vec3 e = world.worldEuler(*o);
        world.emit(
            "watch",
            {{"name", name},
             {"pos", vec(world.worldPosition(*o))},
             {"lpos", vec(o->transform.localPosition)},
             {"rot", vec({normalizeDegrees(e.x), normalizeDegrees(e.y), normalizeDegrees(e.z)})},
             {"scale", vec(o->transform.localScale)},
             {"rgba", rgba}});
    }
}

// Scripted input, checked before anything runs: a faulty script changes nothing. False: the
// fault is told on `err`.
bool loadScript(const std::string& file, std::vector<ScriptAction>& script, std::ostream& err) {
    if (file.empty()) return true;
    std::string text;
    std::error_code ec;
    const std::string why = std::filesystem::is_regular_file(file, ec)
                                ? readFileFault(file, kMaxInputScriptBytes, "an input script", text)
                                : "cannot be read";
    if (!why.empty()) {
        err << file << ": " << why << '\n';
        return false;
    }
    ScriptResult parsed = parseInputScript(text, file);
    if (!parsed.error.empty()) {
        err << parsed.error << '\n';
        return false;
    }
    script = std::move(parsed.actions);
    return true;
}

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

// Opens the window unless headless was asked for or there is no display. Opening it takes the
// better part of the launch, so the first scene's pictures are rasterised meanwhile on the
// picture worker, and the mixer library is loaded on a worker of its own.
void openWindow(const Options& options, SceneLibrary& scenes, const SdlRendererSettings& drawing,
                BackEnd& b, std::unique_ptr<PictureWorker>& pictures, std::ostream& logStream) {
    if (options.headless) return;
    // The run's own SIGINT/SIGTERM handlers end it cleanly; the video library keeps out.
    ::setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    const WindowSettings shape{.fullscreen = options.fullscreen};
#if !defined(__EMSCRIPTEN__)
    SdlAudio::preload();  // the mixer library loads meanwhile, off the path to the first frame
    pictures = std::make_unique<PictureWorker>(drawing.spritesDir, PictureWorker::Mode::Thread);
    std::string ignored;  // a fault in the scene is reported when it loads
    if (const SceneData* first = scenes.get(options.scene, ignored))
        pictures->addAll(scenePictures(*first), fitDesignScreen(static_cast<float>(shape.width),
                                                                static_cast<float>(shape.height)));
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
        // the sound starts the audio thread that reads them. Without its sounds yet (the page
        // before its second data file), the device opens when they come (GameRun::dataArrived).
        b.renderer.emplace(b.window->renderer(), drawing, &errors);
        b.audio.emplace(defaultSoundsDir(), &errors, !dataWhole());
        // The first frame waits for the launch's pictures; later ones never wait. A page has
        // made none ahead: its first frame waits for the background alone.
        b.renderer->useWorker(std::move(pictures));
#if defined(__EMSCRIPTEN__)
        b.renderer->groundFirst();
#endif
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

// SIGINT and SIGTERM end a run at the end of its frame: the trace's last line is whole. A
// second one ends it at once, whatever the frame is doing (stuck in a call that does not
// return): its exit status, one line on stderr, and of the trace what was flushed (the frames
// before). Only async-signal-safe calls here, on whichever thread the signal lands.
std::atomic<int> gStopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");
extern "C" void onStopSignal(int signo) {
    if (gStopSignal.exchange(signo) == 0) return;
#if defined(__unix__)
    static const char kLine[] =
        "assemblyline: a second stop signal: ending at once; the trace may be cut\n";
    (void)!::write(2, kLine, sizeof kLine - 1);
#endif
    std::_Exit(128 + signo);
}

// Installs the stop handlers for one run and puts the old ones back.
class StopSignals {
   public:
    StopSignals() {
        gStopSignal = 0;
        oldInt_ = std::signal(SIGINT, onStopSignal);
        oldTerm_ = std::signal(SIGTERM, onStopSignal);
    }
    ~StopSignals() {
        std::signal(SIGINT, oldInt_);
        std::signal(SIGTERM, oldTerm_);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    // The usual exit status of a run a signal ended (130, 143), else 0.
    static int exitStatus() {
        const int signo = gStopSignal;
        return signo != 0 ? 128 + signo : 0;
    }

   private:
    void (*oldInt_)(int);
    void (*oldTerm_)(int);
};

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

// Draws the frame; takes the screenshot when its time has come. In a window a frame the same
// as the one on screen is neither drawn nor presented: the loop waits for the next frame's
// time instead. False: stop running.
bool showFrame(const Options& options, World& world, BackEnd& b, LoopState& s, std::ostream& err) {
    if (!b.renderer) return true;
    const bool shot =
        !options.screenshotFile.empty() && world.time() + kTimeEpsilon >= options.screenshotAt;
    if (!b.window && !shot) return true;  // offscreen frames are drawn only when needed
    buildDrawList(world, s.drawList);
    if (shot) {
        b.renderer->draw(s.drawList);
        std::string why;
        if (!b.renderer->savePng(options.screenshotFile, why)) {
            err << "screenshot failed: " << why << '\n';
            s.exitCode = 1;
        }
        return false;
    }
    if (!b.renderer->drawIfChanged(s.drawList)) {
        if (!s.virtualClock) b.window->waitForNextFrame();
        return true;
    }
    b.window->present();
    if (!s.firstPresented) {
        s.firstPresented = true;
        reportFirstFrame();
    }
    return true;
}

// The window's events of one frame into the world's input; the run pauses while the window is
// away (hidden, in the background, a hidden page, or without the focus it had) and while the
// page stands upright. Sets `dt` to
// the real time since the last frame, a long stall (a drag of the window, a debugger) cut to
// 0.1 s. False: the window was closed.
bool pollWindow(World& world, BackEnd& b, LoopState& s, PauseControl& pause, double& dt) {
    WindowEvents& events = s.events;
    events.pointers.clear();  // keeps its capacity: no allocation per frame
    events.quit = false;
    events.exposed = false;
    b.window->poll(events, b.renderer->letterbox());
    if (events.quit) return false;
    if (events.exposed) b.renderer->invalidate();
    pause.set(kPauseAway, events.hidden || events.unfocused);
    pause.set(kPausePortrait, events.portrait);
    b.window->setCursorVisible(world.input().cursorVisible());
    for (const PointerSample& p : events.pointers)
        world.input().push({p.op == PointerSample::Op::Down ? PointerOp::Down
                            : p.op == PointerSample::Op::Up ? PointerOp::Up
                                                            : PointerOp::Move,
                            {p.at.x, p.at.y},
                            p.finger});
    const auto now = std::chrono::steady_clock::now();
    dt = std::min(std::chrono::duration<double>(now - s.last).count(), 0.1);
    s.last = now;
    return true;
}

void sleepUntil(std::chrono::steady_clock::time_point start, double seconds) {
    std::this_thread::sleep_until(start +
                                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                      std::chrono::duration<double>(seconds)));
}

// For benchmarks: the time between the starts of window frames, the longest overall and the
// longest around each scene change (the frame that loads the scene and the few after it).
class FrameTimes {
   public:
    void frameStarts() {
        const auto now = std::chrono::steady_clock::now();
        if (started_) {
            const double ms = std::chrono::duration<double, std::milli>(now - last_).count();
            worstMs = std::max(worstMs, ms);
            if (watched_ > 0) {
                changeWorstMs.back() = std::max(changeWorstMs.back(), ms);
                --watched_;
            }
        }
        started_ = true;
        last_ = now;
    }
    void sceneLoaded() {
        changeWorstMs.push_back(0);
        watched_ = 3;
    }
    double worstMs = 0;
    std::vector<double> changeWorstMs;
    bool statsWritten = false;

   private:
    std::chrono::steady_clock::time_point last_;
    bool started_ = false;
    int watched_ = 0;
};

// With AL_FRAME_STATS set to a file name, a windowed run writes there what its frames cost
// so far, one JSON line each time (`when`: after the autoplay's first loop, at the end):
// frames drawn and left alone, pixels filled, pictures made, frame times.
void writeFrameStats(const SdlFrameRenderer& renderer, FrameTimes& times, const char* when) {
    const char* file = std::getenv("AL_FRAME_STATS");
    if (file == nullptr || *file == 0) return;
    const FrameStats& s = renderer.stats();
    nlohmann::ordered_json j{{"when", when},
                             {"drawn", s.drawn},
                             {"unchanged", s.unchanged},
                             {"drawn_again", s.drawnAgain},
                             {"pixels_filled", s.pixelsFilled},
                             {"pixels_filled_total", s.pixelsFilledTotal},
                             {"output_pixels", s.outputPixels},
                             {"main_thread_rasters", s.mainThreadRasters},
                             {"textures_made", s.texturesMade},
                             {"textures_released", s.texturesReleased},
                             {"textures", renderer.cachedTextures()},
                             {"layer_built", s.layerBuilt},
                             {"layer_used", s.layerUsed},
                             {"worst_frame_ms", times.worstMs},
                             {"scene_change_worst_ms", times.changeWorstMs}};
    std::ofstream(file, times.statsWritten ? std::ios::app : std::ios::trunc) << j.dump() << '\n';
    times.statsWritten = true;
}

// A headless run with nothing that ends it would otherwise spin a core flat out, forever.
bool endless(const Options& o, const BackEnd& b) {
    return !b.window && !o.maxTimeSeconds && !o.untilScene && o.screenshotFile.empty() &&
           !(o.autoplay && o.loops);
}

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
              std::ostream& log, std::ostream& err)
        : options_(options),
          world_(world),
          b_(b),
          log_(log),
          err_(err),
          reload_(reload),
          pause_(world, kPauseAd),
          player_(std::move(script), options.inputFile),
          clock_(options.fps) {
        player_.setPause(&pause_);
        if (b.window && b.renderer) plan_.emplace(scenes, *b.renderer, dataWhole());
        if (const char* c = std::getenv("AL_FRAME_CLOCK"); b.window && c != nullptr) {
            const std::string_view clock(c);
            s_.virtualClock = clock == "virtual" || clock == "unpaced";
            if (clock == "unpaced") b.window->unpace();
        }
        if (options.autoplay) {
            autoplay_.emplace(
                AutoplaySettings{
                    .seed = options.seed, .loops = options.loops, .missRate = options.autoplayMiss},
                &log);
            autoplay_->addFinder(makeButtonFinder());
            autoplay_->addFinder(makeDragFinder(options.seed));
        }
        if (options.monkey) {
            MonkeySettings monkey{.seed = options.seed, .actionsPerSecond = options.monkeyRate};
            if (keepsPrefs) monkey.spared.emplace_back("soundFunction");
            monkey_.emplace(std::move(monkey));
        }
        world.onSceneLoaded = [this](int index) {
            if (plan_) plan_->sceneLoaded(index, runState(world_).gameManager.adCount);
            times_.sceneLoaded();
            player_.sceneLoaded(index, pause_.runSeconds());
            if (autoplay_) autoplay_->sceneLoaded(world_, index);
            if (options_.untilScene && *options_.untilScene == index) s_.reachedScene = true;
        };
        world.onLoadRefused = [this](int index, const std::string& error) {
            if (autoplay_) autoplay_->loadRefused(world_, index, error);
        };
    }
    ~FrameLoop() { unhook(); }
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Launches the world and shows its first frame. False: there is no scene to stay in (its
    // error line said why); the run is over.
    bool start() {
        runState(world_).gameManager.adCount = adCountOnArrival(options_.scene);
        world_.launch(options_.scene);
        if (world_.currentSceneIndex() < 0) return false;
        launched_ = true;
        paced_ = endless(options_, b_);
        if (paced_)
            err_ << "assemblyline: headless with no end (no --max-time, --until-scene or --loops): "
                    "the clock keeps real time; Ctrl+C ends the run\n";
        if (!options_.watch.empty()) sampleWatched(world_, options_.watch);
        show();
        s_.last = std::chrono::steady_clock::now();
        start_ = s_.last;
        return true;
    }

    // One frame after the first. False: the run is over and nothing was done.
    bool frame() {
        if (!running_ || s_.reachedScene || gStopSignal != 0 || (autoplay_ && autoplay_->done()))
            return false;
        if (options_.maxTimeSeconds && world_.time() + kTimeEpsilon >= *options_.maxTimeSeconds)
            return false;
        times_.frameStarts();
        double dt = clock_.step();
        if (b_.window && !pollWindow(world_, b_, s_, pause_, dt)) return false;
        if (s_.virtualClock) dt = clock_.step();
        if (reload_ != nullptr) reload_->poll(world_, std::chrono::steady_clock::now());
        player_.beforeFrame(world_, pause_.runSeconds() + dt);
        if (autoplay_ && !pause_.paused()) autoplay_->beforeFrame(world_, world_.time() + dt);
        if (monkey_) monkey_->beforeFrame(world_, pause_, pause_.runSeconds() + dt);
        if (!pause_.step(dt)) {
            // Paused: the picture stays (unless hidden); the desktop waits for the window's
            // events, but not under an ad, whose own clock ends it; the browser's loop must not
            // block (the page would never hear it shows again). A headless script with nothing
            // left to resume the game ends the run.
            if (b_.window) {
                if (!s_.events.hidden) show();
#if !defined(__EMSCRIPTEN__)
                if (!pause_.heldByServiceOnly()) b_.window->waitForEvent();
#endif
            } else if (player_.finished() && pause_.pausedFor(kPauseScript)) {
                err_ << "assemblyline: the input script ends with the game paused\n";
                return false;
            }
            if (paced_) sleepUntil(start_, pause_.runSeconds());
            return true;
        }
        if (!options_.watch.empty()) sampleWatched(world_, options_.watch);
        show();
        if (paced_) sleepUntil(start_, pause_.runSeconds());
        if (b_.window && autoplay_ && !times_.statsWritten && !autoplay_->loops().empty())
            writeFrameStats(*b_.renderer, times_, "after loop 1");
        // Warmed up: the first loop played (without the autoplay, the first frame).
        if (options_.reportMemory && !warmKilobytes_ && (!autoplay_ || !autoplay_->loops().empty()))
            warmKilobytes_ = reportMemory(autoplay_ ? "after loop 1" : "after the first frame");
        return true;
    }

    // Every file of the game is there now: pictures asked for before are read again.
    void filesArrived() {
        if (plan_) plan_->filesArrived();
    }

    // After the last frame: the exit code of the run.
    int finish() {
        unhook();
        if (!launched_) return 1;
        if (monkey_) log_ << monkey_->summary() << '\n';
        if (options_.reportMemory) reportMemory("at the end");
        if (b_.window) writeFrameStats(*b_.renderer, times_, "at the end");
        if (StopSignals::exitStatus() != 0) return StopSignals::exitStatus();
        if (autoplay_ && autoplay_->done() && autoplay_->exitCode() != 0) {
            err_ << "assemblyline: autoplay: " << autoplay_->outcome() << '\n';
            return autoplay_->exitCode();
        }
        return s_.exitCode;
    }

   private:
    // The frame on the screen, then what waits for the time between frames: the textures of
    // a scene left behind go, and the page rasterises a piece of what is asked for.
    void show() {
        running_ = showFrame(options_, world_, b_, s_, err_);
        if (!plan_) return;
        plan_->afterFrame();
        b_.renderer->rasteriseFor(kPageRasterSeconds);
    }
    // The page's share of a frame for rasterising between frames (a picture that takes
    // longer is finished first: the rasteriser cannot stop halfway).
    static constexpr double kPageRasterSeconds = 0.006;

    // One `memory:` line with the resident memory now (and, at the end, how much it grew since
    // the warm figure). Returns the figure in kB (0 where the system does not tell it).
    std::uint64_t reportMemory(const char* when) {
        const std::optional<std::uint64_t> kb = residentKilobytes();
        log_ << "memory: ";
        if (!kb) {
            log_ << "resident size not available here\n";
            return 0;
        }
        log_ << *kb << " kB resident " << when << " (" << std::fixed << std::setprecision(2)
             << world_.time() << " s of game time)";
        if (warmKilobytes_ && *warmKilobytes_ > 0) {
            const auto grown =
                static_cast<std::int64_t>(*kb) - static_cast<std::int64_t>(*warmKilobytes_);
            log_ << ", " << (grown >= 0 ? "+" : "") << grown << " kB since "
                 << (autoplay_ ? "loop 1" : "the first frame");
        }
        log_ << '\n';
        return *kb;
    }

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

std::filesystem::path assetsDirOf(const Options& options) {
    return options.assetsDir.empty() ? defaultAssetsDir()
                                     : std::filesystem::path(options.assetsDir);
}

// Everything one run of the game owns, declared in the order it is set up (and so torn down
// in reverse): the platform, the scenes, the back end, the ad networks, the world, the trace,
// the stop handlers and the frames.
class GameRun {
   public:
    GameRun(const Options& options, std::ostream& out, std::ostream& err)
        : options_(options), out_(out), err_(err) {
        addGameBehaviours(registry_);
    }

    // Sets up the run up to its first frame. 0: the frames may begin, else the exit code of
    // a run that cannot (told on `err`).
    int open() {
        const std::filesystem::path assets = assetsDirOf(options_);
        std::vector<ScriptAction> script;
        if (!loadScript(options_.inputFile, script, err_)) return 2;

        // The trace owns stdout when it goes there; the platform log then goes to stderr.
        const bool traceToStdout = options_.traceFile == "-";
        std::ostream& logStream = traceToStdout ? err_ : out_;
        headless_.emplace(options_.seed, &logStream, &err_);
        // The run reads back none of what the headless platform records (the log is echoed
        // to the streams as it comes): kept, it would grow all along a long run.
        headless_->log.keepLines(false);
        headless_->audio.keepCalls(false);
        errors_.emplace(headless_->log);

        const std::string settingsPath = options_.settingsFile.empty()
                                             ? (assets / "settings.json").string()
                                             : options_.settingsFile;
        settings_ = loadSettings(settingsPath, !options_.settingsFile.empty());
        scenes_.emplace(assets / "scenes", registry_);
        // The shipped scenes follow the scene line; a folder of one's own (--assets) need not.
        scenes_->holdTo(options_.assetsDir.empty() ? &sceneLineFault : nullptr);
        if (!openBackEnd(options_, assets, *scenes_, *errors_, backEnd_, err_)) return 1;

        // Full-screen ads close themselves after their time headless, and for the autoplay,
        // which plays on past them in a window too (it has no eye for the ad's close button).
        ads_.emplace(settings_.settings.ads,
                     AdNetworkOptions{.headless = !backEnd_.window || options_.autoplay,
                                      .keepRequests = false});
        world_.emplace(
            backEnd_.platform(*headless_), registry_, *scenes_,
            WorldSettings{settings_.settings.storePageUrl, settings_.settings.parentalGate});
        ads_->install(*world_);
        // A window draws every scene's pictures: no scene but the title loads before they are
        // all there. (Headless, nothing of the rest is read.)
        if (backEnd_.window)
            world_->mayLoad = [this](int index) { return index == 0 || dataWhole_; };

        if (!options_.traceFile.empty()) {
            trace_.emplace(options_.traceFile, out_);
            if (!trace_->ok()) {
                err_ << options_.traceFile << ": cannot be written\n";
                return 2;
            }
            world_->setTrace(&*trace_);
        }
        errorsAttached_.set(*errors_, *world_);  // what the back end said so far is traced now
        // Once the trace is open: a faulty settings file is an error of the run like any other,
        // in the platform log and the trace.
        if (!settings_.error.empty()) world_->logError(settings_.error);

        if (options_.reload)
            reload_.emplace(*scenes_, backEnd_.renderer ? &*backEnd_.renderer : nullptr,
                            LiveReloadSettings{.spritesDir = assets / "sprites"});
        // The sound setting, from the player's preferences and back to them.
        std::optional<PrefsStore> prefs =
            prefsStore(options_.prefsDir, backEnd_.window.has_value(), *errors_);
        const bool keepsPrefs = prefs.has_value();
        sound_.emplace(*world_, std::move(prefs), *errors_);

        stopSignals_.emplace();
        loop_.emplace(options_, *world_, backEnd_, *scenes_, std::move(script),
                      reload_ ? &*reload_ : nullptr, keepsPrefs, logStream, err_);
        return 0;
    }

    // After open(): the launch and the first frame. False: the run is over.
    bool start() {
        const bool more = loop_->start();
        flushTrace();
        return more;
    }
    // One frame after the first. False: the run is over.
    bool frame() {
        const bool more = loop_->frame();
        flushTrace();
        return more;
    }
    // After the last frame: the run's exit code, its trace and output flushed. A trace that
    // could not be written whole fails the run, whatever else it did.
    int finish() {
        const int exitCode = loop_->finish();
        flushTrace();
        out_.flush();
        return trace_ && !trace_->ok() ? kExitTraceLost : exitCode;
    }
    // Every file of the game is there now (a page's data has all arrived): scenes may load,
    // and the sounds play.
    void dataArrived() {
        dataWhole_ = true;
        if (loop_) loop_->filesArrived();
        if (backEnd_.audio) backEnd_.audio->openDevice();
    }
    bool windowed() const { return backEnd_.window.has_value(); }
    bool hasNoEnd() const { return endless(options_, backEnd_); }
    // Silences the window's sound for good (a run that ended but stays on the screen).
    void hush() {
        if (backEnd_.audio) backEnd_.audio->pause(true);
    }

   private:
    static constexpr int kExitTraceLost = 3;

    // Each frame's trace goes out as the frame ends; a trace that stops is told at once, once.
    void flushTrace() {
        if (!trace_ || traceLostTold_) return;
        trace_->flush();
        if (trace_->ok()) return;
        traceLostTold_ = true;
        err_ << "assemblyline: " << options_.traceFile << ": the trace could not be written whole ("
             << trace_->fault() << "); it ends there\n";
    }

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
    bool dataWhole_ = dataWhole();
};

#if defined(__EMSCRIPTEN__)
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

GameRun* gPageRun = nullptr;  // the page's run, once its frames have begun

void browserFrame(void* arg) {
    auto* run = static_cast<GameRun*>(arg);
    int exitCode = -1;
    try {
        if (!run->frame()) exitCode = run->finish();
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
#endif

}  // namespace

// A packaged game finds its data folders beside the executable (the folder `make package`
// makes) or, installed, in ../share/assemblyline/ from it (the Debian package: /usr/games or
// /usr/bin, and /usr/share/assemblyline, under any prefix); a built one where the build put them.
std::filesystem::path besideExecutable(const char* folder, const std::filesystem::path& built) {
#if defined(__linux__)
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const std::filesystem::path bin = exe.parent_path();
        for (const std::filesystem::path& p :
             {bin / folder, bin.parent_path() / "share" / "assemblyline" / folder})
            if (std::filesystem::is_directory(p, ec)) return p;
    }
#endif
    (void)folder;
    return built;
}

std::filesystem::path defaultAssetsDir() {
    return besideExecutable("assets", AL_ASSETS_DIR);
}
std::filesystem::path defaultSoundsDir() {
    return besideExecutable("sounds", AL_SOUNDS_DIR);
}
std::filesystem::path defaultFontFile() {
    return besideExecutable("fonts", AL_FONTS_DIR) / "labels.ttf";
}

int runGame(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << usage();
        return 0;
    }
    if (options.validate) {
        BehaviourRegistry registry;
        addGameBehaviours(registry);
        return validateScenes(assetsDirOf(options), registry, out, options.assetsDir.empty(),
                              defaultSoundsDir());
    }
    if (options.listControls) {
        BehaviourRegistry registry;
        addGameBehaviours(registry);
        return listControls(assetsDirOf(options), registry, out);
    }
    auto run = std::make_unique<GameRun>(options, out, err);
    if (const int exitCode = run->open(); exitCode != 0) return exitCode;
#if defined(__EMSCRIPTEN__)
    if (run->windowed()) {
        if (!run->start()) return run->finish();
        gPageRun = run.get();
        emscripten_set_main_loop_arg(browserFrame, run.release(), 0, 0);
        return 0;
    }
    // Without a window the run is headless and plays here, to its end: a page cannot wait.
    if (run->hasNoEnd()) {
        err << "assemblyline: headless in a page needs an end (--max-time, --until-scene or "
               "--loops)\n";
        return 2;
    }
#endif
    if (run->start())
        while (run->frame()) {
        }
    return run->finish();
}

}  // namespace al

#if defined(__EMSCRIPTEN__)
// The page calls this when the rest of its data is mounted, between frames.
extern "C" EMSCRIPTEN_KEEPALIVE void al_page_data_arrived() {
    if (al::gPageRun != nullptr) al::gPageRun->dataArrived();
}
#endif
