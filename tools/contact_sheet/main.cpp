// contact_sheet: plays the line headless with the autoplay and, at every key moment of every
// scene (tools/contact_sheet/composition.hpp), draws the frame offscreen; the pictures of one
// loop go into one PNG grid, each with its scene and moment written under it. Every control
// that is out of place at a moment it is live, and every piece of the belt's load cut by an
// edge at rest, is listed; with --check nothing is drawn and the listing is the result.
//
//   contact_sheet --out DIR [--loops N] [--seed N]        DIR/loop1.png, DIR/loop2.png, ...
//                 [--frames] [--only 7,8]                 whole frames too; some scenes only
//   contact_sheet --check [--loops N] [--seed N]          exit 1 when anything is out of place
//   ... [--assets DIR] [--scene N --max-time S]           another scene folder; a part of it
//   ... [--scene-file DIR/scene13.json]                   that file in place of scene 13
//   ... [--allow 8:computer]                              a known fault, listed, not counted
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <iomanip>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "ads/ad_networks.hpp"
#include "app/autoplay.hpp"
#include "app/behaviour_table.hpp"
#include "app/read_file.hpp"
#include "app/runner.hpp"
#include "app/settings.hpp"
#include "core/draw.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "core/sound_switch.hpp"
#include "core/trace_json.hpp"
#include "core/world.hpp"
#include "game/run_state.hpp"
#include "game/scene_table.hpp"
#include "platform/headless/headless.hpp"
#include "platform/sdl/png_io.hpp"
#include "platform/sdl/sdl_renderer.hpp"
#include "platform/sdl/sdl_window.hpp"
#include "tools/contact_sheet/composition.hpp"
#include "tools/contact_sheet/sheet.hpp"

namespace al {
namespace {

struct SheetOptions {
    bool check = false;                             // list faults only, draw nothing
    std::filesystem::path out;                      // folder of the sheets
    int loops = 2;                                  // autoplay loops to play
    std::uint64_t seed = 1;                         // the autoplay's seed
    std::filesystem::path assets;                   // empty: the shipped assets
    std::vector<std::filesystem::path> sceneFiles;  // sceneNN.json, each in place of scene NN
    int scene = 0;                                  // where the run starts
    std::optional<double> maxSeconds;               // game time after which the run ends
    bool frames = false;                            // each picture whole too, as DIR/frames/*.png
    std::vector<int> only;                          // pictures of these scenes only; empty: all
    // "SCENE:OBJECT": faults of that object in that scene are known and left as they are
    // (listed, not counted).
    std::vector<std::string> allowed;
};

// Far more than a loop takes (about 380 s of game time).
constexpr double kSecondsPerLoop = 1200;

const char* const kUsage =
    "usage: contact_sheet (--out DIR [--frames] [--only N,N...] | --check) [--loops N] [--seed N]\n"
    "                     [--assets DIR] [--scene-file sceneNN.json] [--scene N] [--max-time S]\n"
    "                     [--allow SCENE:OBJECT]...\n";

template <class T>
bool number(std::string_view text, T& out) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size();
}

std::optional<SheetOptions> parse(int argc, char** argv) {
    SheetOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string_view a = argv[i];
        const bool hasValue = i + 1 < argc;
        const std::string_view v = hasValue ? argv[i + 1] : "";
        double seconds = 0;
        if (a == "--check" || a == "--frames") {
            (a == "--check" ? o.check : o.frames) = true;
            continue;
        }
        if (!hasValue) return std::nullopt;
        ++i;
        if (a == "--out") {
            o.out = v;
        } else if (a == "--only") {
            for (std::size_t at = 0; at <= v.size();) {
                const std::size_t comma = std::min(v.find(',', at), v.size());
                int scene = 0;
                if (!number(v.substr(at, comma - at), scene)) return std::nullopt;
                o.only.push_back(scene);
                at = comma + 1;
            }
        } else if (a == "--assets") {
            o.assets = v;
        } else if (a == "--allow") {
            if (v.find(':') == std::string_view::npos) return std::nullopt;
            o.allowed.emplace_back(v);
        } else if (a == "--scene-file") {
            o.sceneFiles.emplace_back(v);
        } else if (a == "--loops"      ? !number(v, o.loops) || o.loops < 1
                   : a == "--seed"     ? !number(v, o.seed)
                   : a == "--scene"    ? !number(v, o.scene) || o.scene < 0
                   : a == "--max-time" ? !number(v, seconds) || seconds <= 0
                                       : true)
            return std::nullopt;
        if (a == "--max-time") o.maxSeconds = seconds;
    }
    if (o.check == !o.out.empty() || (o.check && o.frames)) return std::nullopt;
    return o;
}

// Hands the presses and the fitted parts of the trace to the watcher, and tells from the ad calls
// whether the scene shows a banner: from its request (the strip is kept free while it loads) to its
// removal.
class TraceListener final : public TraceSink {
   public:
    explicit TraceListener(MomentWatcher& watcher) : watcher_(watcher) {}
    void write(const nlohmann::ordered_json& e) override {
        const std::string ev = e.value("ev", "");
        if (ev == "press") watcher_.acted(e.value("name", ""), e.value("t", 0.0));
        // A part that hits its place loses its Drag at once.
        if (ev == "remove" && e.value("behaviour", "") == "Drag")
            watcher_.acted("fitting " + e.value("name", ""), e.value("t", 0.0));
        if (ev != "ad") return;
        const std::string call = e.value("call", "");
        if (call == "RequestBannerAd") banner_ = true;
        if (call == "DestroyBannerAd") banner_ = false;
    }
    bool banner() const { return banner_; }

   private:
    MomentWatcher& watcher_;
    bool banner_ = false;
};

// The frame just drawn, whole, as OUT/frames/sVISIT_sceneN_MOMENT.png.
bool saveFrame(SdlFrameRenderer& renderer, const std::filesystem::path& out, const KeyMoment& m,
               std::string& error) {
    std::ostringstream named;
    named << 'v' << std::setw(2) << std::setfill('0') << m.visit << "_scene" << m.scene << '_'
          << std::lround(m.seconds * 10) << '_' << m.label;
    std::string name = named.str();
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '-';
    std::filesystem::create_directories(out / "frames");
    return renderer.savePng((out / "frames" / (name + ".png")).string(), error);
}

int run(const SheetOptions& o) {
    const std::filesystem::path assets = o.assets.empty() ? defaultAssetsDir() : o.assets;
    BehaviourRegistry registry;
    addGameBehaviours(registry);
    HeadlessPlatform headless(o.seed, nullptr, &std::cerr);
    headless.log.keepLines(false);
    headless.audio.keepCalls(false);
    const SettingsResult settings = loadSettings((assets / "settings.json").string(), false);
    SceneLibrary scenes(assets / "scenes", registry);
    scenes.holdTo(o.assets.empty() ? &sceneLineFault : nullptr);
    for (const std::filesystem::path& file : o.sceneFiles) {
        const std::string name = file.filename().string();
        int index = -1;
        std::string text;
        if (name.size() != 12 || name.rfind("scene", 0) != 0 || !name.ends_with(".json") ||
            !number(std::string_view(name).substr(5, 2), index) || !readFile(file, text)) {
            std::cerr << "contact_sheet: " << file.string() << ": cannot be read as sceneNN.json\n";
            return 2;
        }
        scenes.setText(index, std::move(text));
    }

    std::optional<SdlOffscreen> offscreen;
    std::optional<SdlFrameRenderer> renderer;
    if (!o.check) {
        std::string why;
        offscreen.emplace();
        if (!offscreen->open(1920, 1080, why)) {
            std::cerr << "contact_sheet: cannot draw offscreen: " << why << '\n';
            return 1;
        }
        renderer.emplace(offscreen->renderer(),
                         SdlRendererSettings{assets / "sprites", AL_LABEL_FONT_SOURCE},
                         &headless.log);
        std::filesystem::create_directories(o.out);
    }

    SimulatedAdNetworks ads(settings.settings.ads, AdNetworkOptions{.keepRequests = false});
    World world(headless.platform(), registry, scenes,
                WorldSettings{settings.settings.storePageUrl, settings.settings.parentalGate});
    ads.install(world);
    SoundSwitch sound(world, false);
    world.provide<SoundSwitch>(&sound);

    MomentWatcher watcher;
    TraceListener listener(watcher);
    world.setTrace(&listener);
    Autoplay autoplay(AutoplaySettings{.seed = o.seed, .loops = o.loops}, nullptr);
    autoplay.addFinder(makeButtonFinder());
    autoplay.addFinder(makeDragFinder(o.seed));
    world.onSceneLoaded = [&](int index) {
        autoplay.sceneLoaded(world, index);
        watcher.sceneLoaded(index, world.time());
    };
    world.onLoadRefused = [&](int index, const std::string& error) {
        autoplay.loadRefused(world, index, error);
    };

    ContactSheet sheet;
    DrawList list;
    std::size_t loopsDone = 0;
    int written = 0;
    auto writeSheet = [&](int number) {
        if (!renderer || sheet.empty()) return true;
        const std::filesystem::path file = o.out / ("loop" + std::to_string(number) + ".png");
        std::string why;
        if (!sheet.write(file.string(), why)) {
            std::cerr << "contact_sheet: " << file.string() << ": " << why << '\n';
            return false;
        }
        std::cout << "contact_sheet: " << file.string() << ": " << sheet.size() << " pictures\n";
        sheet.clear();
        ++written;
        return true;
    };
    auto shoot = [&] {
        for (const KeyMoment& m : watcher.takeDue(world.time())) {
            if (!renderer) continue;
            if (!o.only.empty() && std::find(o.only.begin(), o.only.end(), m.scene) == o.only.end())
                continue;
            buildDrawList(world, list);
            renderer->draw(list);
            std::string why;
            if (o.frames && !saveFrame(*renderer, o.out, m, why)) {
                std::cerr << "contact_sheet: " << why << '\n';
                return false;
            }
            if (!sheet.add(*renderer, m, why)) {
                std::cerr << "contact_sheet: " << why << '\n';
                return false;
            }
        }
        return true;
    };

    const double dt = 1.0 / 60;
    // As the game's runner does: a run that starts along the line has the ads of the scenes
    // before it counted.
    runState(world).gameManager.adCount = adCountOnArrival(o.scene);
    world.launch(o.scene);
    watcher.afterFrame(world, listener.banner() || ads.primary().bannersOnScreen() > 0,
                       ads.primary().fullScreenShowing() || ads.secondary().fullScreenShowing());
    if (world.currentSceneIndex() < 0 || !shoot()) return 1;
    // A line that never ends (a fault of the scene data) must not keep the check running.
    const double limitSeconds = o.maxSeconds.value_or(kSecondsPerLoop * o.loops);
    while (!autoplay.done() && world.time() < limitSeconds) {
        autoplay.beforeFrame(world, world.time() + dt);
        world.frame(dt);
        watcher.afterFrame(
            world, listener.banner() || ads.primary().bannersOnScreen() > 0,
            ads.primary().fullScreenShowing() || ads.secondary().fullScreenShowing());
        // A loop ends with the press on the finish: its sheet is whole before the next scene.
        if (autoplay.loops().size() > loopsDone) {
            loopsDone = autoplay.loops().size();
            if (!writeSheet(static_cast<int>(loopsDone))) return 1;
        }
        if (!shoot()) return 1;
    }
    // A run cut short (--max-time) keeps what it saw; after the last loop nothing is left.
    if (loopsDone < static_cast<std::size_t>(o.loops) &&
        !writeSheet(static_cast<int>(loopsDone) + 1))
        return 1;
    world.onSceneLoaded = nullptr;
    world.onLoadRefused = nullptr;
    world.setTrace(nullptr);
    ads.uninstall(world);

    std::size_t counted = 0;
    for (const Misplaced& m : watcher.misplaced()) {
        const std::string key = std::to_string(m.scene) + ":" + m.object;
        const bool known = std::find(o.allowed.begin(), o.allowed.end(), key) != o.allowed.end();
        std::cout << (known ? "known, left as it is: " : "out of place: ") << describe(m) << '\n';
        counted += known ? 0 : 1;
    }
    std::cout << "contact_sheet: " << counted << " out of place";
    if (!o.check) std::cout << ", " << written << " sheets";
    std::cout << '\n';
    if (!o.maxSeconds && !autoplay.done()) {
        std::cerr << "contact_sheet: the line did not end within " << limitSeconds
                  << " s of game time\n";
        return 1;
    }
    if (autoplay.done() && autoplay.exitCode() != 0) {
        std::cerr << "contact_sheet: autoplay: " << autoplay.outcome() << '\n';
        return 1;
    }
    return o.check && counted > 0 ? 1 : 0;
}

}  // namespace
}  // namespace al

int main(int argc, char** argv) {
    const std::optional<al::SheetOptions> options = al::parse(argc, argv);
    if (!options) {
        std::cerr << al::kUsage;
        return 2;
    }
    try {
        return al::run(*options);
    } catch (const std::exception& e) {
        std::cerr << "contact_sheet: " << e.what() << '\n';
        return 1;
    }
}
