#include "app/frame_loop.hpp"

#include <algorithm>
#include <cstdlib>
#include <iomanip>
#include <string_view>
#include <thread>

#include "app/frame_step.hpp"
#include "app/pause_causes.hpp"
#include "app/resident_memory.hpp"
#include "app/stop_signals.hpp"
#include "core/draw.hpp"
#include "core/game_time.hpp"
#include "core/math.hpp"
#include "core/trace_json.hpp"
#include "game/run_state.hpp"
#include "game/scene_table.hpp"

#if defined(__unix__)
#include <unistd.h>
#endif
#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace al {
namespace {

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
        // A screenshot shows its frame whole, also the launch's (whose pictures would come in
        // the frames after).
        b.renderer->finishPictures();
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

}  // namespace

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

// A headless run with nothing that ends it would otherwise spin a core flat out, forever.
bool endless(const Options& o, const BackEnd& b) {
    return !b.window && !o.maxTimeSeconds && !o.untilScene && o.screenshotFile.empty() &&
           !(o.autoplay && o.loops);
}

FrameLoop::FrameLoop(const Options& options, World& world, BackEnd& b, SceneLibrary& scenes,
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
        autoplay_.emplace(AutoplaySettings{.seed = options.seed,
                                           .loops = options.loops,
                                           .missRate = options.autoplayMiss,
                                           .asks = options.autoplayAsks},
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

bool FrameLoop::start() {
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

bool FrameLoop::frame() {
    if (!running_ || s_.reachedScene || StopSignals::requested() ||
        (autoplay_ && autoplay_->done()))
        return false;
    if (options_.maxTimeSeconds && world_.time() + kTimeEpsilon >= *options_.maxTimeSeconds)
        return false;
    times_.frameStarts();
    // Nothing of the first frame waits for the sound or the labels' font: the sound
    // device opens on a thread of its own (the mixer library loads with it) and the font's
    // library loads on another while the frames go on; what the first frames asked to
    // play starts when the device is open.
    if (b_.audio) {
        if (dataWhole()) b_.audio->openDeviceSoon();
        b_.audio->poll();
    }
    if (b_.window) b_.renderer->preloadFonts();
    double dt = clock_.step();
    if (b_.window && !pollWindow(world_, b_, s_, pause_, dt)) return false;
    if (s_.virtualClock) dt = clock_.step();
    if (reload_ != nullptr) reload_->poll(world_, std::chrono::steady_clock::now());
    const FrameActors actors{.script = &player_,
                             .autoplay = autoplay_ ? &*autoplay_ : nullptr,
                             .monkey = monkey_ ? &*monkey_ : nullptr};
    if (!stepFrame(world_, pause_, actors, dt)) {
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

int FrameLoop::finish() {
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

void FrameLoop::show() {
    running_ = showFrame(options_, world_, b_, s_, err_);
    if (!plan_) return;
    plan_->afterFrame();
    b_.renderer->rasteriseFor(kPageRasterSeconds);
}

std::uint64_t FrameLoop::reportMemory(const char* when) {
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

}  // namespace al
