#include "app/runner.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "app/behaviour_table.hpp"
#include "app/input_script.hpp"
#include "app/settings.hpp"
#include "app/trace_writer.hpp"
#include "ads/ad_networks.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "core/world.hpp"
#include "core/draw.hpp"
#include "platform/headless/headless.hpp"
#include "platform/sdl/sdl_audio.hpp"
#include "platform/sdl/sdl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"

#if defined(__unix__)
#include <unistd.h>
#endif

namespace al {
namespace {

constexpr double kTimeEpsilon = 1e-6;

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

bool readFile(const std::filesystem::path& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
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

}  // namespace

std::filesystem::path defaultAssetsDir() { return AL_ASSETS_DIR; }
std::filesystem::path defaultSoundsDir() { return AL_SOUNDS_DIR; }
std::filesystem::path defaultFontFile() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"; }

int validateScenes(const std::filesystem::path& folder, const BehaviourRegistry& registry, std::ostream& out) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    if (std::filesystem::is_directory(folder / "scenes", ec))
        for (const auto& entry : std::filesystem::directory_iterator(folder / "scenes", ec))
            if (entry.path().extension() == ".json") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    int faulty = 0;
    for (const auto& f : files) {
        std::string text;
        std::string error;
        if (!readFile(f, text)) {
            error = f.filename().string() + ": cannot be read";
        } else {
            error = parseScene(text, f.filename().string(), registry).error;
        }
        if (!error.empty()) {
            out << error << '\n';
            ++faulty;
        }
    }
    out << "checked " << files.size() << (files.size() == 1 ? " scene" : " scenes") << ", " << faulty
        << (faulty == 1 ? " fault" : " faults") << '\n';
    return faulty == 0 ? 0 : 1;
}

int runGame(const Options& options, std::ostream& out, std::ostream& err) {
    if (options.help) {
        out << usage();
        return 0;
    }
    BehaviourRegistry registry;
    addGameBehaviours(registry);
    const std::filesystem::path assets =
        options.assetsDir.empty() ? defaultAssetsDir() : std::filesystem::path(options.assetsDir);
    if (options.validate) return validateScenes(assets, registry, out);

    // Scripted input is checked before anything runs: a faulty script changes nothing.
    std::vector<ScriptAction> script;
    if (!options.inputFile.empty()) {
        std::string text;
        if (!readFile(options.inputFile, text)) {
            err << options.inputFile << ": cannot be read\n";
            return 2;
        }
        ScriptResult parsed = parseInputScript(text, options.inputFile);
        if (!parsed.error.empty()) {
            err << parsed.error << '\n';
            return 2;
        }
        script = std::move(parsed.actions);
    }

    // The trace owns stdout when it goes there; the platform log then goes to stderr.
    const bool traceToStdout = options.traceFile == "-";
    std::ostream& logStream = traceToStdout ? err : out;
    HeadlessPlatform headless(options.seed, &logStream);

    const std::string settingsPath =
        options.settingsFile.empty() ? (assets / "settings.json").string() : options.settingsFile;
    SettingsResult settings = loadSettings(settingsPath, !options.settingsFile.empty());
    SceneLibrary scenes(assets / "scenes", registry);
    // The shipped scenes follow the scene line; a folder of one's own (--assets) need not.
    scenes.holdToSceneLine(options.assetsDir.empty());

    // 1. The window, unless headless was asked for or there is no display. Opening it takes
    //    the better part of the launch, so the first scene's pictures are rasterised on a
    //    worker meanwhile.
    std::optional<SdlWindow> window;
    std::optional<PicturePrefetch> prefetch;
    const SdlRendererSettings drawing{assets / "sprites", defaultFontFile()};
    if (!options.headless) {
        const WindowSettings shape{.fullscreen = options.fullscreen};
        std::string ignored;  // a fault in the scene is reported when it loads
        if (const SceneData* first = scenes.get(options.scene, ignored))
            prefetch.emplace(drawing.spritesDir, scenePictures(*first), shape.width, shape.height);
        std::string why;
        window.emplace();
        if (!window->open(shape, why)) {
            window.reset();
            logStream << "no display (" << why << "): playing headless\n";
        }
    }
    // 2. Sound: the mixer in a window, recorded calls when headless.
    std::optional<SdlAudio> sdlAudio;
    if (window) sdlAudio.emplace(defaultSoundsDir(), &headless.log);
    SdlUrlOpener sdlUrls;
    Platform platform = headless.platform();
    if (window) {
        platform.audio = &*sdlAudio;
        platform.urls = &sdlUrls;
    }
    // 3. Drawing: the window's renderer, or an offscreen one when a screenshot is asked for.
    std::optional<SdlOffscreen> offscreen;
    std::optional<SdlFrameRenderer> renderer;
    if (window) {
        renderer.emplace(window->renderer(), drawing, &headless.log);
        if (prefetch) renderer->adopt(*prefetch);
    } else if (!options.screenshotFile.empty()) {
        std::string why;
        offscreen.emplace();
        if (!offscreen->open(1920, 1080, why)) {
            err << "cannot draw offscreen: " << why << '\n';
            return 1;
        }
        renderer.emplace(offscreen->renderer(), drawing, &headless.log);
    }

    prefetch.reset();  // taken by the window's renderer above; without a window it is dropped
    if (!settings.error.empty()) headless.log.line(LogLevel::Error, settings.error);
    // The simulated ad networks outlive the world they join (declared before it).
    SimulatedAdNetworks ads(settings.settings.ads, {.headless = !window});
    World world(platform, registry, scenes, {settings.settings.storePageUrl});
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

    InputPlayer player(std::move(script), options.inputFile);
    bool reachedScene = false;
    world.onSceneLoaded = [&](int index) {
        player.sceneLoaded(index, world.time());
        if (options.untilScene && *options.untilScene == index) reachedScene = true;
    };

    const VirtualClock clock(options.fps);
    DrawList drawList;
    int exitCode = 0;
    bool firstPresented = false;
    // Draws the frame; takes the screenshot when its time has come. False: stop running.
    auto show = [&]() {
        if (!renderer) return true;
        const bool shot = !options.screenshotFile.empty() &&
                          world.time() + kTimeEpsilon >= options.screenshotAt;
        if (!window && !shot) return true;  // offscreen frames are drawn only when needed
        buildDrawList(world, drawList);
        renderer->draw(drawList);
        if (shot) {
            std::string why;
            if (!renderer->savePng(options.screenshotFile, why)) {
                err << "screenshot failed: " << why << '\n';
                exitCode = 1;
            }
            return false;
        }
        window->present();
        if (!firstPresented) {
            firstPresented = true;
            reportFirstFrame();
        }
        return true;
    };

    world.launch(options.scene);
    if (!options.watch.empty()) sampleWatched(world, options.watch);
    bool running = show();
    auto last = std::chrono::steady_clock::now();
    WindowEvents events;
    while (running && !reachedScene) {
        if (options.maxTimeSeconds && world.time() + kTimeEpsilon >= *options.maxTimeSeconds) break;
        double dt = clock.step();
        if (window) {
            // Real time, with a long stall (a drag of the window, a debugger) cut to 0.1 s.
            events.pointers.clear();  // keeps its capacity: no allocation per frame
            events.quit = false;
            window->poll(events, renderer->letterbox());
            if (events.quit) break;
            if (events.hidden) {
                sdlAudio->pauseAll(true);
                while (events.hidden && !events.quit) {
                    window->waitForEvent();
                    window->poll(events, renderer->letterbox());
                }
                sdlAudio->pauseAll(false);
                last = std::chrono::steady_clock::now();
            }
            window->setCursorVisible(world.input().cursorVisible());
            for (const PointerSample& p : events.pointers)
                world.input().push({p.op == PointerSample::Op::Down ? PointerOp::Down
                                    : p.op == PointerSample::Op::Up ? PointerOp::Up
                                                                    : PointerOp::Move,
                                    {p.at.x, p.at.y},
                                    p.finger});
            const auto now = std::chrono::steady_clock::now();
            dt = std::min(std::chrono::duration<double>(now - last).count(), 0.1);
            last = now;
        }
        player.beforeFrame(world, world.time() + dt);
        world.frame(dt);
        if (!options.watch.empty()) sampleWatched(world, options.watch);
        running = show();
    }
    if (trace) trace->flush();
    out.flush();
    return exitCode;
}

}  // namespace al
