#include "app/game_run.hpp"

#include <string>
#include <vector>

#include "app/behaviour_table.hpp"
#include "app/data_folders.hpp"
#include "app/input_script.hpp"
#include "app/scene_ground.hpp"
#include "game/scene_table.hpp"
#include "platform/file_limits.hpp"

namespace al {
namespace {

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

}  // namespace

GameRun::GameRun(const Options& options, std::ostream& out, std::ostream& err)
    : options_(options), out_(out), err_(err) {
    addGameBehaviours(registry_);
}

void GameRun::openPlatform() {
    // The trace owns stdout when it goes there; the platform log then goes to stderr.
    std::ostream& logStream = options_.traceFile == "-" ? err_ : out_;
    headless_.emplace(options_.seed, &logStream, &err_);
    // The run reads back none of what the headless platform records (the log is echoed
    // to the streams as it comes): kept, it would grow all along a long run.
    headless_->log.keepLines(false);
    headless_->audio.keepCalls(false);
    errors_.emplace(headless_->log);
}

void GameRun::openScenes() {
    scenes_.emplace(assetsDirOf(options_) / "scenes", registry_);
    // The shipped scenes follow the scene line; a folder of one's own (--assets) need not.
    scenes_->holdTo(options_.assetsDir.empty() ? &sceneLineFault : nullptr);
}

int GameRun::openGround() {
    openPlatform();
    openScenes();
    if (!openBackEnd(options_, assetsDirOf(options_), *scenes_, *errors_, backEnd_, err_)) return 1;
    backEndOpen_ = true;
    // The title only: another scene's pictures are not in the page's first data.
    if (!backEnd_.window || !backEnd_.renderer || options_.scene != 0) return 0;
    // The page's data carries the title's ground, written by the build from the title's data
    // (a test holds the two together): the scene is read after the first frame. Without it
    // the scene is read here.
    std::optional<DrawItem> ground;
    if (const std::optional<std::string> hint =
            readFileHead(assetsDirOf(options_) / "ground.txt", kMaxGroundHintBytes + 1);
        hint && hint->size() <= kMaxGroundHintBytes)
        ground = readGroundHint(*hint, groundImage_);
    if (!ground) {
        std::string ignored;  // a fault in the scene is reported when it loads
        const SceneData* first = scenes_->get(options_.scene, ignored);
        if (first != nullptr) ground = sceneGround(*first);
    }
    if (!ground) return 0;
    DrawList list;
    list.items.push_back(*ground);
    if (!backEnd_.renderer->drawIfChanged(list)) return 0;
    backEnd_.window->present();
    groundShown_ = true;
    reportFirstFrame();
    return 0;
}

int GameRun::open() {
    const std::filesystem::path assets = assetsDirOf(options_);
    std::vector<ScriptAction> script;
    if (!loadScript(options_.inputFile, script, err_)) return 2;

    const bool traceToStdout = options_.traceFile == "-";
    std::ostream& logStream = traceToStdout ? err_ : out_;
    if (!headless_) openPlatform();

    const std::string settingsPath =
        options_.settingsFile.empty() ? (assets / "settings.json").string() : options_.settingsFile;
    settings_ = loadSettings(settingsPath, !options_.settingsFile.empty());
    if (!scenes_) openScenes();
    if (!backEndOpen_ && !openBackEnd(options_, assets, *scenes_, *errors_, backEnd_, err_))
        return 1;
    backEndOpen_ = true;

    // Full-screen ads close themselves after their time headless, and for the autoplay,
    // which plays on past them in a window too (it has no eye for the ad's close button);
    // an asking autoplay's touches are someone else's, who closes them by their X.
    ads_.emplace(settings_.settings.ads,
                 AdNetworkOptions{
                     .headless = !backEnd_.window || (options_.autoplay && !options_.autoplayAsks),
                     .keepRequests = false});
    world_.emplace(backEnd_.platform(*headless_), registry_, *scenes_,
                   WorldSettings{settings_.settings.storePageUrl, settings_.settings.parentalGate});
    ads_->install(*world_);
    // A window draws every scene's pictures: no scene but the title loads before they are
    // all there. (Headless, nothing of the rest is read.)
    if (backEnd_.window) world_->mayLoad = [this](int index) { return index == 0 || dataWhole_; };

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
    if (groundShown_) loop_->firstFrameShown();
    return 0;
}

bool GameRun::start() {
    const bool more = loop_->start();
    flushTrace();
    return more;
}

bool GameRun::frame() {
    const bool more = loop_->frame();
    flushTrace();
    return more;
}

int GameRun::finish() {
    const int exitCode = loop_->finish();
    flushTrace();
    out_.flush();
    return trace_ && !trace_->ok() ? kExitTraceLost : exitCode;
}

void GameRun::dataArrived() {
    dataWhole_ = true;
    if (loop_) loop_->filesArrived();
    if (backEnd_.audio) backEnd_.audio->openDevice();
}

void GameRun::flushTrace() {
    if (!trace_ || traceLostTold_) return;
    trace_->flush();
    if (trace_->ok()) return;
    traceLostTold_ = true;
    err_ << "assemblyline: " << options_.traceFile << ": the trace could not be written whole ("
         << trace_->fault() << "); it ends there\n";
}

}  // namespace al
