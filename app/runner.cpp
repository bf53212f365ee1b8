#include "app/runner.hpp"

#include <csignal>
#include <thread>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "ads/ad_networks.hpp"
#include "app/autoplay.hpp"
#include "app/behaviour_table.hpp"
#include "app/input_script.hpp"
#include "app/list_controls.hpp"
#include "app/read_file.hpp"
#include "app/settings.hpp"
#include "app/trace_writer.hpp"
#include "app/validate.hpp"
#include "core/draw.hpp"
#include "core/game_time.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "core/world.hpp"
#include "platform/headless/headless.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"

#if defined(__unix__)
#include <unistd.h>
#endif

namespace al {
namespace {

// For launch benchmarks: with AL_FIRST_FRAME_FD set, one byte is written to that file
// descriptor when the first frame is on the screen.
void reportFirstFrame() {
#if defined(__unix__)
    const char* fd = std::getenv("AL_FIRST_FRAME_FD");
    if (fd == nullptr) return;
    const int n = std::atoi(fd);
    if (n > 2) (void)!::write(n, "!", 1);
#endif
}

nlohmann::ordered_json vec(Vec3 v) { return {v.x, v.y, v.z}; }

// One `watch` event per watched object that can be found this frame.
void sampleWatched(World& world, const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        SceneObject* o = world.findObject(name);
        if (o == nullptr) continue;
        nlohmann::ordered_json rgba = nullptr;
        if (o->sprite) rgba = {o->sprite->tint.r, o->sprite->tint.g, o->sprite->tint.b, o->sprite->tint.a};
        const Vec3 e = world.worldEuler(*o);
        world.emit("watch", {{"name", name},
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
    if (!std::filesystem::is_regular_file(file, ec) || !readFile(file, text)) {
        err << file << ": cannot be read\n";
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
// worker of `prefetch`, and the mixer library is loaded on a worker of its own.
void openWindow(const Options& options, SceneLibrary& scenes, const SdlRendererSettings& drawing,
                BackEnd& b, std::optional<PicturePrefetch>& prefetch, std::ostream& logStream) {
    if (options.headless) return;
    // The run's own SIGINT/SIGTERM handlers end it cleanly; the video library keeps out.
    ::setenv("SDL_NO_SIGNAL_HANDLERS", "1", 1);
    const WindowSettings shape{.fullscreen = options.fullscreen};
    SdlAudio::preload();  // the mixer library loads meanwhile, off the path to the first frame
    std::string ignored;  // a fault in the scene is reported when it loads
    if (const SceneData* first = scenes.get(options.scene, ignored))
        prefetch.emplace(drawing.spritesDir, scenePictures(*first), shape.width, shape.height);
    std::string why;
    b.window.emplace();
    if (!b.window->open(shape, why)) {
        b.window.reset();
        logStream << "no display (" << why << "): playing headless\n";
    }
}

// Fills `b`: 1. the window, 2. its sound, 3. the drawing, the window's renderer or an
// offscreen one when a screenshot is asked for. False: no offscreen renderer (told on `err`).
bool openBackEnd(const Options& options, const std::filesystem::path& assets, SceneLibrary& scenes,
                 HeadlessPlatform& headless, BackEnd& b, std::ostream& logStream,
                 std::ostream& err) {
    std::optional<PicturePrefetch> prefetch;  // taken by the window's renderer, else dropped
    const SdlRendererSettings drawing{assets / "sprites", defaultFontFile()};
    openWindow(options, scenes, drawing, b, prefetch, err);  // its notice goes with the errors
    if (b.window) {
        b.audio.emplace(defaultSoundsDir(), &headless.log);
        b.renderer.emplace(b.window->renderer(), drawing, &headless.log);
        if (prefetch) b.renderer->adopt(*prefetch);
    } else if (!options.screenshotFile.empty()) {
        std::string why;
        b.offscreen.emplace();
        if (!b.offscreen->open(1920, 1080, why)) {
            err << "cannot draw offscreen: " << why << '\n';
            return false;
        }
        b.renderer.emplace(b.offscreen->renderer(), drawing, &headless.log);
    }
    return true;
}

// SIGINT and SIGTERM end a run at the end of its frame: the trace's last line is whole.
volatile std::sig_atomic_t gStopSignal = 0;
extern "C" void onStopSignal(int signo) { gStopSignal = signo; }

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
    static int exitStatus() { return gStopSignal != 0 ? 128 + gStopSignal : 0; }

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
    int exitCode = 0;
};

// Draws the frame; takes the screenshot when its time has come. False: stop running.
bool showFrame(const Options& options, World& world, BackEnd& b, LoopState& s, std::ostream& err) {
    if (!b.renderer) return true;
    const bool shot =
        !options.screenshotFile.empty() && world.time() + kTimeEpsilon >= options.screenshotAt;
    if (!b.window && !shot) return true;  // offscreen frames are drawn only when needed
    buildDrawList(world, s.drawList);
    b.renderer->draw(s.drawList);
    if (shot) {
        std::string why;
        if (!b.renderer->savePng(options.screenshotFile, why)) {
            err << "screenshot failed: " << why << '\n';
            s.exitCode = 1;
        }
        return false;
    }
    b.window->present();
    if (!s.firstPresented) {
        s.firstPresented = true;
        reportFirstFrame();
    }
    return true;
}

// The window's events of one frame into the world's input; sound paused while the window is
// hidden. Sets `dt` to the real time since the last frame, a long stall (a drag of the window,
// a debugger) cut to 0.1 s. False: the window was closed.
bool pollWindow(World& world, BackEnd& b, LoopState& s, double& dt) {
    WindowEvents& events = s.events;
    events.pointers.clear();  // keeps its capacity: no allocation per frame
    events.quit = false;
    b.window->poll(events, b.renderer->letterbox());
    if (events.quit) return false;
    if (events.hidden) {
        b.audio->pauseAll(true);
        while (events.hidden && !events.quit) {
            b.window->waitForEvent();
            b.window->poll(events, b.renderer->letterbox());
        }
        b.audio->pauseAll(false);
        s.last = std::chrono::steady_clock::now();
    }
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

// A headless run with nothing that ends it would otherwise spin a core flat out, forever.
bool endless(const Options& o, const BackEnd& b) {
    return !b.window && !o.maxTimeSeconds && !o.untilScene && o.screenshotFile.empty() &&
           !(o.autoplay && o.loops);
}

// Launches the world and runs frames, on the virtual clock or the window's real time, until
// the window closes, the screenshot is taken, --until-scene, --max-time, the autoplay ends, or
// a stop signal. Returns the exit code.
int runFrames(const Options& options, World& world, BackEnd& b, std::vector<ScriptAction> script,
              std::ostream& log, std::ostream& err) {
    InputPlayer player(std::move(script), options.inputFile);
    std::optional<Autoplay> autoplay;
    if (options.autoplay) {
        autoplay.emplace(AutoplaySettings{.seed = options.seed, .loops = options.loops}, &log);
        autoplay->addFinder(makeButtonFinder());
    }
    LoopState s;
    world.onSceneLoaded = [&](int index) {
        player.sceneLoaded(index, world.time());
        if (autoplay) autoplay->sceneLoaded(index, world.time());
        if (options.untilScene && *options.untilScene == index) s.reachedScene = true;
    };
    world.onLoadRefused = [&](int index, const std::string& error) {
        if (autoplay) autoplay->loadRefused(index, error);
    };
    const VirtualClock clock(options.fps);
    world.launch(options.scene);
    if (world.currentSceneIndex() < 0) {  // nothing to stay in: its error line said why
        world.onSceneLoaded = nullptr;
        world.onLoadRefused = nullptr;
        return 1;
    }
    const bool paced = endless(options, b);
    if (paced)
        err << "assemblyline: headless with no end (no --max-time, --until-scene or --loops): "
               "the clock keeps real time; Ctrl+C ends the run\n";
    if (!options.watch.empty()) sampleWatched(world, options.watch);
    bool running = showFrame(options, world, b, s, err);
    s.last = std::chrono::steady_clock::now();
    const auto start = s.last;
    while (running && !s.reachedScene && gStopSignal == 0 && !(autoplay && autoplay->done())) {
        if (options.maxTimeSeconds && world.time() + kTimeEpsilon >= *options.maxTimeSeconds) break;
        double dt = clock.step();
        if (b.window && !pollWindow(world, b, s, dt)) break;
        player.beforeFrame(world, world.time() + dt);
        if (autoplay) autoplay->beforeFrame(world, world.time() + dt);
        world.frame(dt);
        if (!options.watch.empty()) sampleWatched(world, options.watch);
        running = showFrame(options, world, b, s, err);
        if (paced)
            std::this_thread::sleep_until(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                      std::chrono::duration<double>(world.time())));
    }
    world.onSceneLoaded = nullptr;  // they refer to this function's player and state
    world.onLoadRefused = nullptr;
    if (StopSignals::exitStatus() != 0) return StopSignals::exitStatus();
    if (autoplay && autoplay->done() && autoplay->exitCode() != 0) {
        err << "assemblyline: autoplay: " << autoplay->outcome() << '\n';
        return autoplay->exitCode();
    }
    return s.exitCode;
}

}  // namespace

// A packaged game (make package) has its assets and sounds beside the executable; a built one
// finds them where the build put them.
std::filesystem::path besideExecutable(const char* folder, const std::filesystem::path& built) {
#if defined(__linux__)
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        if (std::filesystem::path p = exe.parent_path() / folder; std::filesystem::is_directory(p, ec)) return p;
#endif
    (void)folder;
    return built;
}

std::filesystem::path defaultAssetsDir() { return besideExecutable("assets", AL_ASSETS_DIR); }
std::filesystem::path defaultSoundsDir() { return besideExecutable("sounds", AL_SOUNDS_DIR); }
std::filesystem::path defaultFontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

int runGame(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << usage();
        return 0;
    }
    BehaviourRegistry registry;
    addGameBehaviours(registry);
    const std::filesystem::path assets =
        options.assetsDir.empty() ? defaultAssetsDir() : std::filesystem::path(options.assetsDir);
    if (options.validate) return validateScenes(assets, registry, out, options.assetsDir.empty());
    if (options.listControls) return listControls(assets, registry, out);
    std::vector<ScriptAction> script;
    if (!loadScript(options.inputFile, script, err)) return 2;

    // The trace owns stdout when it goes there; the platform log then goes to stderr.
    const bool traceToStdout = options.traceFile == "-";
    std::ostream& logStream = traceToStdout ? err : out;
    HeadlessPlatform headless(options.seed, &logStream, &err);

    const std::string settingsPath =
        options.settingsFile.empty() ? (assets / "settings.json").string() : options.settingsFile;
    SettingsResult settings = loadSettings(settingsPath, !options.settingsFile.empty());
    SceneLibrary scenes(assets / "scenes", registry);
    // The shipped scenes follow the scene line; a folder of one's own (--assets) need not.
    scenes.holdToSceneLine(options.assetsDir.empty());
    BackEnd backEnd;
    if (!openBackEnd(options, assets, scenes, headless, backEnd, logStream, err)) return 1;

    if (!settings.error.empty()) headless.log.line(LogLevel::Error, settings.error);
    // The simulated ad networks outlive the world they join (declared before it).
    SimulatedAdNetworks ads(settings.settings.ads, {.headless = !backEnd.window});
    World world(backEnd.platform(headless), registry, scenes, {settings.settings.storePageUrl});
    ads.install(world);

    std::optional<TraceWriter> trace;
    if (!options.traceFile.empty()) {
        trace.emplace(options.traceFile, out);
        if (!trace->ok()) {
            err << options.traceFile << ": cannot be written\n";
            return 2;
        }
        world.setTrace(&*trace);
    }

    const StopSignals stopSignals;
    const int exitCode = runFrames(options, world, backEnd, std::move(script), logStream, err);
    if (trace) trace->flush();
    out.flush();
    return exitCode;
}

}  // namespace al
