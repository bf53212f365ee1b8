// The runner: scene validation of an assets folder, and a faulty input script refused before
// anything runs.
#include "app/runner.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vorbis/vorbisfile.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "app/list_controls.hpp"
#include "app/options.hpp"
#include "app/prefs.hpp"
#include "app/validate.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "platform/file_limits.hpp"
#include "support/doctored_ogg.hpp"

namespace al {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the system temp folder, removed afterwards.
class RunnerTest : public ::testing::Test {
   protected:
    void SetUp() override {
        // The steady-clock tick count in the name keeps one test's files out of the next one's
        // folder, so a scene left by an earlier test cannot change a fault count here.
        dir = fs::temp_directory_path() /
              ("al_runner_test_" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir);
    }
    // gtest calls this after a failed ASSERT as well, so a test that returns early still leaves
    // nothing behind.
    void TearDown() override { fs::remove_all(dir); }

    // Puts a file at a path relative to the test's folder, making the parent folders first. An
    // existing file is truncated, which lets a test replace a scene by writing it again. The
    // unnamed stream is destroyed at the end of its statement, so the text is flushed and the file
    // closed before the path is returned and used.
    fs::path write(const fs::path& relative, std::string_view text) {
        const fs::path p = dir / relative;
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary) << text;
        return p;
    }

    fs::path dir;
    // Starts empty, and gtest builds a new fixture for each test, so a test must register the
    // behaviour types its scenes name. Only the calls that take a registry see it; runGame is not
    // given this one.
    BehaviourRegistry registry;
};

constexpr std::string_view kGood = R"({"objects": [{"name": "a", "position": [1, 2, 0]}]})";
// Well-formed JSON whose one fault is the misspelt key "positon", so it gets past the parser and
// is refused by the check of the keys.
constexpr std::string_view kBad = R"({"objects": [{"name": "a", "positon": [1, 2, 0]}]})";

TEST_F(RunnerTest, ValidateWithNoScenes) {
    // A missing scenes folder and an empty one must give the same result: exit code 0 and a count
    // of zero.
    for (bool withFolder : {false, true}) {
        SCOPED_TRACE(withFolder ? "empty scenes folder" : "no scenes folder");
        if (withFolder) fs::create_directories(dir / "scenes");
        std::ostringstream out;
        EXPECT_EQ(validateScenes(dir, registry, out), 0);
        EXPECT_EQ(out.str(), "checked 0 scenes, 0 faults\n");
    }
}

TEST_F(RunnerTest, ValidatePrintsEachFaultAndTheSummary) {
    write("scenes/scene00.json", kGood);
    write("scenes/scene01.json", kBad);
    // Must not be counted or reported: the summary below says 2 scenes although the folder holds
    // three files.
    write("scenes/notes.txt", "not a scene");
    std::ostringstream out;
    EXPECT_EQ(validateScenes(dir, registry, out), 1);
    EXPECT_EQ(out.str(),
              "scene01.json: /objects/0/positon: unknown key \"positon\"\n"
              "checked 2 scenes, 1 fault\n");

    // Replaces the faulty scene in place. The second pass over the same folder must then return 0,
    // so the result depends on what the files hold now and not on the earlier call.
    write("scenes/scene01.json", kGood);
    std::ostringstream mended;
    EXPECT_EQ(validateScenes(dir, registry, mended), 0);
    EXPECT_EQ(mended.str(), "checked 2 scenes, 0 faults\n");
}

// A station controller with one handler, and a part that calls a handler of its controller.
struct Controller : Behaviour {
    static constexpr std::string_view kType = "Controller";
    // Empty because nothing here runs it; the tests only need its name to be found in the method
    // table.
    void onNext() {}
    MethodTable methods() const override {
        // Static storage keeps the array alive after the function returns its MethodTable.
        static const Method table[] = {AL_METHOD(Controller, onNext)};
        return table;
    }
};
struct Part : Behaviour {
    static constexpr std::string_view kType = "Part";
    // The defaults name the object and the handler that the test scenes really have, so a Part
    // with empty fields is faultless and each scene needs to override only the name it gets wrong.
    std::string controller = "Scene";
    std::string handler = "onNext";
    void fields(FieldVisitor& v) override {
        v.field("controller", controller);
        v.field("handler", handler);
    }
    void namedCalls(NamedCallList& calls) const override {
        // Each name is paired with the key of the field it came from. The key is what lets a
        // message end in /fields/controller or /fields/handler, so these strings must match the
        // keys given to the visitor in fields().
        calls.push_back({"controller", controller, "handler", handler});
    }
};

// --validate and a scene load check the names a scene calls by, with the same messages.
TEST_F(RunnerTest, ValidateAndLoadRefuseUnknownHandlersAlike) {
    registry.add<Controller>().add<Part>();
    // Builds a scene with a fixed order of objects: Scene is 0, next is 1 and part is 2. The
    // expected messages depend on that order, /objects/1 being the button and /objects/2 the Part.
    auto scene = [](std::string_view button, std::string_view partFields) {
        return R"({"objects": [{"name": "Scene", "behaviours": [{"type": "Controller"}]},
            {"name": "next", "collider": {}, "button": )" +
               std::string(button) + R"(},
            {"name": "part", "behaviours": [{"type": "Part", "fields": )" +
               std::string(partFields) + "}]}]}";
    };
    // The faultless scene, which shows that the names used by the other four are refused for their
    // one change and not for anything in the shared text.
    write("scenes/scene00.json", scene(R"({"handler": "onNext"})", "{}"));
    write("scenes/scene01.json", scene(R"({"handler": "onNxt"})", "{}"));
    // The same wrong handler as in scene01, but with a target. The search is then limited to that
    // object, and the message names "Scene" instead of the whole scene.
    write("scenes/scene02.json", scene(R"({"handler": "onNxt", "target": "Scene"})", "{}"));
    write("scenes/scene03.json", scene(R"({"handler": "onNext"})", R"({"handler": "part9"})"));
    // The controller's name is wrong here while the handler keeps its default "onNext". Only the
    // controller is reported: with no such object there is nothing to look the handler up on.
    write("scenes/scene04.json", scene(R"({"handler": "onNext"})", R"({"controller": "Scene_6"})"));
    // Listed in the order of the scene files, so that entry i - 1 belongs to scene i; the loop at
    // the end of the test relies on this.
    const std::string faults[] = {
        "scene01.json: /objects/1/button/handler: unknown handler \"onNxt\": no behaviour in "
        "this scene has it",
        "scene02.json: /objects/1/button/handler: unknown handler \"onNxt\": no behaviour of "
        "\"Scene\" has it",
        "scene03.json: /objects/2/behaviours/0/fields/handler: unknown handler \"part9\": no "
        "behaviour of \"Scene\" has it",
        "scene04.json: /objects/2/behaviours/0/fields/controller: no object named \"Scene_6\" in "
        "this scene",
    };
    std::ostringstream out;
    EXPECT_EQ(validateScenes(dir, registry, out), 1);
    std::string expected;
    for (const std::string& f : faults) expected += f + "\n";
    EXPECT_EQ(out.str(), expected + "checked 5 scenes, 4 faults\n");

    // The second half loads the same files through the library that a game uses. The text must be
    // the one --validate printed, followed by which scene was refused.
    SceneLibrary scenes(dir / "scenes", registry);
    std::string error;
    EXPECT_NE(scenes.get(0, error), nullptr) << error;
    for (int i = 1; i <= 4; ++i) {
        SCOPED_TRACE(i);
        // Cleared on each turn, so a load that set no message could not pass on the text of the
        // one before.
        error.clear();
        EXPECT_EQ(scenes.get(i, error), nullptr);
        EXPECT_EQ(error, faults[i - 1] + "; scene " + std::to_string(i) + " refused");
    }
}

TEST_F(RunnerTest, ValidateOptionChecksTheAssetsFolder) {
    write("scenes/scene00.json", kBad);
    Options o;
    o.validate = true;
    o.assetsDir = dir.string();
    std::ostringstream out, err;
    // The same check reached through the options: with validate set, runGame returns the
    // validation's exit code and prints the faults to the output stream.
    EXPECT_EQ(runGame(o, out, err), 1);
    EXPECT_EQ(out.str(),
              "scene00.json: /objects/0/positon: unknown key \"positon\"\n"
              "checked 1 scene, 1 fault\n");
}

// A folder that is not there is a fault of --validate and --list-controls, named with its path.
TEST_F(RunnerTest, AMissingAssetsFolderIsAFault) {
    const fs::path missing = dir / "no-assets";
    for (bool list : {false, true}) {
        SCOPED_TRACE(list ? "--list-controls" : "--validate");
        Options o;
        (list ? o.listControls : o.validate) = true;
        o.assetsDir = missing.string();
        std::ostringstream out, err;
        EXPECT_EQ(runGame(o, out, err), 1);
        EXPECT_EQ(out.str(), missing.string() + ": no such assets folder\n" +
                                 (list ? "" : "checked 0 scenes, 1 fault\n"));
    }
}

// The sound of every sound component is there, as the mixer finds it (NAME.ogg in the sounds
// folder), and within the size of a sound file.
// A sound whose loop marks the game would refuse (here a start near 2^30 that wrapped the
// old 32-bit sum) is a fault too, named as the game names it; a clip with marks inside it is
// not.
TEST_F(RunnerTest, ValidateChecksTheSoundsTheScenesPlay) {
    write("sounds/click.ogg", "OggS");
    write("sounds/music.ogg", "OggS");
    fs::resize_file(write("sounds/huge.ogg", "OggS"), kMaxSoundFileBytes + 1);
    const fs::path shipped = defaultSoundsDir() / "railsSound.ogg";
    fs::copy_file(shipped, dir / "sounds/looped.ogg");
    write("sounds/wraps.ogg", test::doctoredOgg(shipped, {"LOOPSTART=1073741823", "LOOPLENGTH=2"}));
    write("scenes/scene00.json", R"({"objects": [
        {"name": "a", "sound": {"clip": "click"}},
        {"name": "b", "sound": {"clip": "music", "music": true}},
        {"name": "c", "sound": {"clip": "gone"}},
        {"name": "d", "sound": {"clip": "huge"}},
        {"name": "e", "sound": {"clip": "gone"}},
        {"name": "f", "sound": {"clip": "looped", "loop": true}},
        {"name": "g", "sound": {"clip": "wraps", "loop": true}}
    ]})");
    OggVorbis_File vf;
    ASSERT_EQ(ov_fopen(shipped.c_str(), &vf), 0);
    const auto samples = static_cast<long long>(ov_pcm_total(&vf, -1));
    ov_clear(&vf);
    std::ostringstream out;
    EXPECT_EQ(validateScenes(dir, registry, out, false, dir / "sounds"), 1);
    const std::string sounds = (dir / "sounds").string();
    EXPECT_EQ(out.str(), "scene00.json: /objects/2/sound/clip: sound \"gone\" (" + sounds +
                             "/gone.ogg): no such sound file\n"
                             "scene00.json: /objects/3/sound/clip: sound \"huge\" (" +
                             sounds +
                             "/huge.ogg): larger than 2097152 bytes, the most a sound file may "
                             "hold\n"
                             "scene00.json: /objects/4/sound/clip: sound \"gone\" (" +
                             sounds +
                             "/gone.ogg): no such sound file\n"
                             "scene00.json: /objects/6/sound/clip: sound \"wraps\" (" +
                             sounds +
                             "/wraps.ogg): its loop marks (LOOPSTART=1073741823, "
                             "LOOPLENGTH=2) are refused: the stream ends at sample " +
                             std::to_string(samples) +
                             "\n"
                             "checked 1 scene, 4 faults\n");
}

TEST_F(RunnerTest, FaultyInputScriptStopsTheRunBeforeItStarts) {
    // The fault is on the fourth line. The comment line counts too, so the message must say 4 and
    // not 3.
    const fs::path script = write("taps.txt", "scene 0\n0.5 press btn\n# then\n2 jump btn\n");
    struct Case {
        std::string file;
        std::string error;
    } cases[] = {
        {script.string(),
         script.string() +
             ":4: unknown action \"jump\" (press, drag, down, move, up, pause, resume)\n"},
        {(dir / "absent.txt").string(), (dir / "absent.txt").string() + ": cannot be read\n"},
    };
    // Both a script that does not parse and one that is absent must give exit code 2, with the
    // message as the whole of the error stream.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        Options o;
        o.headless = true;
        o.inputFile = c.file;
        o.assetsDir = dir.string();
        o.maxTimeSeconds = 0.5;  // should the script be taken, the run still ends
        std::ostringstream out, err;
        EXPECT_EQ(runGame(o, out, err), 2);
        EXPECT_EQ(err.str(), c.error);
        EXPECT_EQ(out.str(), "");  // nothing ran
    }
}

}  // namespace
}  // namespace al

namespace al {
namespace {

// Every picture a scene names must be an SVG that is there, whole, and drawable (the
// rasteriser refuses a tiny dash array, which ran the old one for ever; a gradient of one stop
// is fine); each fault names the scene file and the JSON path that names the picture.
TEST_F(RunnerTest, ValidateChecksEveryPictureTheScenesName) {
    const std::string_view good =
        R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">)"
        R"(<rect x="2" y="2" width="16" height="16" fill="#FF6A4D"/></svg>)";
    write("sprites/good.svg", good);
    write("sprites/spark.svg", good);
    write("sprites/garbage.svg", "PNG\x01\x02 this is not a picture");
    write("sprites/cut.svg", std::string(good.substr(0, good.size() - 20)));
    write("sprites/blank.svg",
          R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20"></svg>)");
    const std::filesystem::path pictures = std::filesystem::path(AL_FIXTURES_DIR) / "pictures";
    std::filesystem::copy_file(pictures / "tiny_dash.svg", dir / "sprites" / "dashed.svg");
    std::filesystem::copy_file(pictures / "one_stop_gradient.svg", dir / "sprites" / "sky.svg");
    write("scenes/scene00.json", R"({"objects": [
        {"name": "a", "sprite": {"image": "good"}},
        {"name": "b", "sprite": {"image": "missing"}},
        {"name": "c", "sprite": {"image": "garbage"}},
        {"name": "d", "animator": {"clips": {"run": {"frames": ["good", "cut"]}}},
         "sprite": {"image": "good"}},
        {"name": "e", "particles": {"image": "blank"}},
        {"name": "f", "particles": {}},
        {"name": "g", "sprite": {"image": "cut"}},
        {"name": "h", "sprite": {"image": "dashed"}},
        {"name": "i", "sprite": {"image": "sky"}}
    ]})");
    std::ostringstream out;
    EXPECT_EQ(validateScenes(dir, registry, out), 1);
    EXPECT_EQ(out.str(),
              "scene00.json: /objects/1/sprite/image: picture \"missing\" (sprites/missing.svg): "
              "no such picture file\n"
              "scene00.json: /objects/2/sprite/image: picture \"garbage\" (sprites/garbage.svg): "
              "not an SVG picture (no <svg> element)\n"
              "scene00.json: /objects/3/animator/clips/run/frames/1: picture \"cut\" "
              "(sprites/cut.svg): the file is cut short (it does not end with </svg>)\n"
              "scene00.json: /objects/4/particles/image: picture \"blank\" (sprites/blank.svg): "
              "it draws nothing\n"
              "scene00.json: /objects/6/sprite/image: picture \"cut\" (sprites/cut.svg): the file "
              "is cut short (it does not end with </svg>)\n"
              "scene00.json: /objects/7/sprite/image: picture \"dashed\" (sprites/dashed.svg): "
              "the rasteriser refuses it: its dash pattern makes more than 10000 dashes\n"
              "checked 1 scene, 6 faults\n");
}

}  // namespace
}  // namespace al

namespace al {
namespace {

// Runs the game as main() does with `args` (plus --headless); `out` and `err` get its streams.
int run(std::vector<std::string_view> args, std::string& out, std::string& err) {
    // The vector is the function's own copy, so the caller's list stays as it was. The views
    // inside it still point at the caller's strings, which must live until the run is over.
    args.insert(args.begin(), "--headless");
    const OptionsResult parsed = parseOptions(args);
    // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
    // function that returns int.
    EXPECT_TRUE(parsed.options) << parsed.error;
    std::ostringstream o, e;
    const int code = runGame(*parsed.options, o, e);
    out = o.str();
    err = e.str();
    return code;
}

// A run with nothing to play, or bad input, fails and says why on stderr.
TEST_F(RunnerTest, NothingToPlayOrBadInputExitsWithAnErrorOnStderr) {
    write("assets/scenes/scene00.json", R"({"objects": [{"name": )");
    write("assets/settings.json", "{}");
    // Held in named strings because the cases below store only views of them.
    const std::string assets = (dir / "assets").string();
    const std::string folder = dir.string();
    // Exit code 1 stands for a scene that cannot be played, either because no data exists for it
    // or because its JSON breaks off. Code 2 stands for an unusable input script, here a folder
    // given where a file is expected.
    struct Case {
        std::vector<std::string_view> args;
        int code;
        const char* onStderr;
    } cases[] = {
        {{"--scene", "99", "--max-time", "1"}, 1, "error: scene 99 has no scene data"},
        {{"--assets", assets, "--max-time", "1"}, 1, "error: scene00.json: not valid JSON"},
        {{"--input", folder, "--max-time", "1"}, 2, ": cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.onStderr);
        std::string out, err;
        EXPECT_EQ(run(c.args, out, err), c.code);
        EXPECT_NE(err.find(c.onStderr), std::string::npos) << err;
        // The message belongs on stderr alone; a copy on stdout would fail here.
        EXPECT_EQ(out.find("error:"), std::string::npos) << out;
    }
}

// An endless headless run keeps real time and says so; SIGTERM ends it with 143 and a whole
// trace.
TEST_F(RunnerTest, AnEndlessRunKeepsRealTimeAndEndsCleanlyOnSigterm) {
    const std::string trace = (dir / "trace.jsonl").string();
    // Signals the test's own process from a second thread, because the run blocks this one. The
    // run has to be handling SIGTERM by the time the 700 ms are up: the signal's default action
    // would end the whole test program.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        ::kill(::getpid(), SIGTERM);
    });
    std::string out, err;
    const auto start = std::chrono::steady_clock::now();
    const int code = run({"--trace", trace}, out, err);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Joined before any ASSERT can return from the test, as destroying a thread that is still
    // joinable calls std::terminate.
    stopper.join();
    // 143 is 128 + 15, the usual exit status for a process ended by SIGTERM.
    EXPECT_EQ(code, 143);
    EXPECT_NE(err.find("the clock keeps real time"), std::string::npos) << err;
    std::ifstream in(trace);
    std::string line, last;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        last = line;
        // Each line is checked by itself, so an event cut off halfway by the signal would show up
        // here.
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
    }
    // Fatal, since the next step parses the last line and an empty string would make it throw.
    ASSERT_GT(lines, 0);
    // Paced: the game's clock did not run ahead of the wall clock.
    EXPECT_LE(nlohmann::json::parse(last)["t"].get<double>(), seconds + 0.1);
}

}  // namespace
}  // namespace al

namespace al {
namespace {

TEST_F(RunnerTest, ListControlsShowsWhatEachSceneLetsAScriptPressOrDrag) {
    registry.add<Controller>();
    // Hit areas as placed: the collider's size (by default the picture's) times the scales
    // of the object and its parents; a trigger is nobody's control. The smallest target is
    // the smallest the child touches (a button, or what the drag rules let it pick up): part1
    // here, not the drop zone rect1 or the contact area of the press.
    write("scenes/scene07.json", R"({"objects": [
        {"name": "Scene", "behaviours": [{"type": "Controller"}]},
        {"name": "next", "sprite": {"image": "next", "size": [1.6, 1.6]}, "collider": {},
         "button": {"handler": "onNext"}},
        {"name": "tray", "scale": [0.5, 2, 1]},
        {"name": "part1", "parent": "tray", "scale": [2, -0.5, 1], "collider": {"size": [1, 1.5]}},
        {"name": "rect1", "collider": {}}, {"name": "sensor", "collider": {"trigger": true}},
        {"name": "contact", "collider": {"size": [1, 0.5]}},
        {"name": "picture"}]})");
    write("scenes/scene08.json", kBad);
    std::ostringstream out;
    EXPECT_EQ(listControls(dir, registry, out), 1);
    EXPECT_EQ(out.str(),
              "scene07.json\n"
              "    press next    (onNext)    173 x 173 px\n"
              "    dragged or dropped on: part1 (108 x 162 px) rect1 (108 x 108 px) contact (108 x "
              "54 px)\n"
              "    smallest target: part1, 108 x 162 px\n\n"
              "scene08.json: /objects/0/positon: unknown key \"positon\"\n\n");
}

}  // namespace
}  // namespace al

namespace al {
namespace {

// The first event of a trace file.
nlohmann::json firstEvent(const fs::path& trace) {
    std::ifstream in(trace);
    std::string line;
    std::getline(in, line);
    // Throws if the trace is missing or empty, which gtest reports as a failure of the test that
    // asked.
    return nlohmann::json::parse(line);
}

// The sound setting outlives the run in the preferences folder; a headless run without one
// remembers nothing; a faulty file is told and the sound stays on.
TEST_F(RunnerTest, TheSoundSettingIsKeptInThePreferencesFolder) {
    const std::string prefs = (dir / "prefs").string();
    // The press comes at 1.0 s and the run ends at 1.5 s, so the setting is changed well before
    // the end.
    const std::string press = write("mute.txt", "1.0 press soundButton\n").string();
    const std::string trace = (dir / "trace.jsonl").string();
    std::string out, err;
    // Fatal, because the first case below starts from the file that this run saves.
    ASSERT_EQ(run({"--prefs", prefs, "--input", press, "--max-time", "1.5"}, out, err), 0) << err;
    std::ifstream saved(fs::path(prefs) / kPrefsFile);
    ASSERT_TRUE(saved) << "the press saved the setting";
    EXPECT_EQ(nlohmann::json::parse(saved)["muted"], true);

    // --prefs takes a folder, so the file's parent is passed on. The value 1 is a number where a
    // boolean is expected.
    const std::string bad = write("bad/prefs.json", R"({"muted": 1})").parent_path().string();
    struct Case {
        const char* name;
        std::vector<std::string_view> args;
        bool startsMuted;
        const char* onStderr;  // "" for nothing
    } cases[] = {
        {"the next run", {"--prefs", prefs}, true, ""},
        {"headless without a folder", {}, false, ""},
        {"a faulty file", {"--prefs", bad}, false, "/muted: expected true or false"},
    };
    // Every case writes to the same trace path. The check of the first event therefore also needs
    // each run to start that file anew: events left from the run before would come first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string_view> args = c.args;
        for (std::string_view a : {std::string_view("--trace"), std::string_view(trace),
                                   std::string_view("--max-time"), std::string_view("0.2")})
            args.push_back(a);
        // Exit code 0 is expected in the faulty case as well, since bad preferences are reported
        // but do not stop the game.
        ASSERT_EQ(run(args, out, err), 0) << err;
        const nlohmann::json first = firstEvent(trace);
        // A run that starts muted announces it as its very first event. A mute event that came
        // later, or one with "on" false, does not count as starting muted.
        EXPECT_EQ(first["ev"] == "mute" && first["on"] == true, c.startsMuted) << first.dump();
        if (*c.onStderr == '\0')
            EXPECT_EQ(err, "");
        else
            EXPECT_NE(err.find(c.onStderr), std::string::npos) << err;
    }
}

// A faulty settings file is an error of the run: in the platform log and in the trace, and the
// game plays on with the defaults.
TEST_F(RunnerTest, FaultySettingsAreLoggedAndTracedAsAnError) {
    const std::string trace = (dir / "trace.jsonl").string();
    // The first value is a valid number outside its allowed range. The second follows JSON's
    // grammar but is too large for a double, so it is refused for its size and its message quotes
    // the number as written.
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {R"({"primaryNetwork": {"fillRate": 2}})",
         "/primaryNetwork/fillRate: expected a number from 0 to 1; using the default settings"},
        {R"({"secondaryNetwork": {"adSeconds": 1e999}})",
         "/secondaryNetwork/adSeconds: the number 1e999 is beyond the range of a double; using "
         "the default settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string settings = write("settings.json", c.text).string();
        std::string out, err;
        ASSERT_EQ(run({"--settings", settings, "--trace", trace, "--max-time", "0.2"}, out, err), 0)
            << err;
        // The same text is looked for in both places: somewhere within stderr, but as the whole of
        // the event's text in the trace.
        const std::string line = settings + ": " + c.message;
        EXPECT_NE(err.find(line), std::string::npos) << err;
        std::ifstream in(trace);
        std::string event;
        int traced = 0;
        while (std::getline(in, event)) {
            const nlohmann::json e = nlohmann::json::parse(event);
            // The comparison adds 1 or 0, so the sum is the number of matching events; the message
            // must be traced exactly once.
            traced += e["ev"] == "error" && e["text"] == line;
        }
        EXPECT_EQ(traced, 1);
    }
}

// Scripted pauses: the run's clock goes on while the game stands; a script that leaves the
// game paused ends the run and says so.
TEST_F(RunnerTest, AScriptThatEndsPausedEndsTheRun) {
    const std::string script = write("pause.txt", "0.5 pause\n").string();
    const std::string trace = (dir / "trace.jsonl").string();
    std::string out, err;
    // The limit of 5 s is far beyond the pause at 0.5 s. Ending in the paused state counts as a
    // normal end, with exit code 0.
    EXPECT_EQ(run({"--input", script, "--max-time", "5", "--trace", trace}, out, err), 0);
    EXPECT_NE(err.find("the input script ends with the game paused"), std::string::npos) << err;
    std::ifstream in(trace);
    std::string line, last;
    while (std::getline(in, line)) last = line;
    // The pause must be the last thing traced, so an event written after it while the run was
    // ending would fail the test.
    const nlohmann::json e = nlohmann::json::parse(last);
    EXPECT_EQ(e["ev"], "pause");
    EXPECT_EQ(e["cause"], "script");
    // It stands after the last frame before 0.5 s: the frame that would reach it never runs.
    EXPECT_GT(e["t"].get<double>(), 0.5 - 1.0 / 60 - 1e-6);
    // With frames of 1/60 s the two bounds leave roughly 0.4833 to 0.5 s, the span of a single
    // frame.
    EXPECT_LE(e["t"].get<double>(), 0.5);
}

}  // namespace
}  // namespace al

namespace al {
namespace {

// The events of a trace file, the last one left out when it was cut (not JSON).
std::vector<nlohmann::json> traceEvents(const fs::path& trace) {
    std::vector<nlohmann::json> events;
    std::ifstream in(trace);
    std::string line;
    while (std::getline(in, line))
        if (nlohmann::json::accept(line)) events.push_back(nlohmann::json::parse(line));
    return events;
}

// A headless run in a child process, so that what it does to its process (a file size limit,
// its end at a second signal) stays there. `inChild` runs in the child before the game;
// `meanwhile` here, with the child's id, while it plays. The child is killed when it has not
// ended `timeoutSeconds` after `meanwhile` returned.
struct ChildRun {
    int code = -1;  // the exit code; -1 when it did not exit by itself in time
    std::string err;
};
ChildRun runInChild(std::vector<std::string_view> args, const std::function<void()>& inChild,
                    const std::function<void(pid_t)>& meanwhile, double timeoutSeconds) {
    args.insert(args.begin(), "--headless");
    const OptionsResult parsed = parseOptions(args);
    EXPECT_TRUE(parsed.options) << parsed.error;
    int pipeFds[2];
    EXPECT_EQ(::pipe(pipeFds), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        if (inChild) inChild();
        std::ostringstream out;
        const int code = runGame(*parsed.options, out, std::cerr);
        std::cerr.flush();
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    if (meanwhile) meanwhile(pid);
    ChildRun r;
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(timeoutSeconds * 1000));
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        pollfd p{pipeFds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n <= 0) break;
        r.err.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status)) r.code = WEXITSTATUS(status);
    return r;
}

// A trace that cannot be written whole (a full device, a file size limit, a failing stdout)
// is told on stderr with its file and why, and the run exits 3; what was written before the
// failure stays, line by line.
TEST_F(RunnerTest, ATraceThatCannotBeWrittenWholeIsToldAndExits3) {
    {
        SCOPED_TRACE("a full device");
        std::string out, err;
        EXPECT_EQ(run({"--trace", "/dev/full", "--max-time", "0.5"}, out, err), 3);
        EXPECT_NE(err.find("/dev/full: the trace could not be written whole (" +
                           std::string(std::strerror(ENOSPC)) + ")"),
                  std::string::npos)
            << err;
    }
    {
        SCOPED_TRACE("stdout failing");
        const std::vector<std::string_view> args = {"--headless", "--trace", "-", "--max-time",
                                                    "0.5"};
        const OptionsResult parsed = parseOptions(args);
        ASSERT_TRUE(parsed.options);
        std::ostringstream out, err;
        out.setstate(std::ios::badbit);
        EXPECT_EQ(runGame(*parsed.options, out, err), 3);
        EXPECT_NE(err.str().find("-: the trace could not be written whole"), std::string::npos)
            << err.str();
    }
    {
        SCOPED_TRACE("a file size limit");
        constexpr rlim_t kLimitBytes = 16384;
        const fs::path trace = dir / "trace.jsonl";
        const ChildRun r = runInChild(
            {"--trace", trace.string(), "--autoplay", "--loops", "1"},
            [] {
                ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails instead
                const rlimit limit{kLimitBytes, kLimitBytes};
                ::setrlimit(RLIMIT_FSIZE, &limit);
            },
            nullptr, 60);
        EXPECT_EQ(r.code, 3) << r.err;
        EXPECT_NE(r.err.find(trace.string() + ": the trace could not be written whole (" +
                             std::strerror(EFBIG) + ")"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(fs::file_size(trace), kLimitBytes);
        const std::vector<nlohmann::json> events = traceEvents(trace);
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front()["ev"], "load");
    }
}

// A frame stuck in a call that does not return (here a write of the trace to a pipe nobody
// reads) hears no first stop signal; the second ends the run at once with its exit code and a
// line that says the trace may be cut. (One signal ends a run cleanly: the SIGTERM test above.)
TEST_F(RunnerTest, ASecondStopSignalEndsAStuckRunAtOnce) {
    const fs::path fifo = dir / "trace.fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);  // open, never read
    ASSERT_GE(reader, 0);
    bool stuck = false;
    const ChildRun r = runInChild(
        {"--trace", fifo.string(), "--autoplay", "--loops", "100"}, nullptr,
        [&](pid_t pid) {
            // Stuck: the pipe holds most of what it can and stops taking more.
            const int capacity = ::fcntl(reader, F_GETPIPE_SZ);
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            int queued = 0, before = -1;
            while (std::chrono::steady_clock::now() < giveUp &&
                   (queued < capacity / 2 || queued != before)) {
                before = queued;
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (::ioctl(reader, FIONREAD, &queued) != 0) break;
            }
            stuck = queued >= capacity / 2 && queued == before;
            ::kill(pid, SIGTERM);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            ::kill(pid, SIGINT);
        },
        10);
    ::close(reader);
    EXPECT_TRUE(stuck) << "the pipe never filled";
    EXPECT_EQ(r.code, 130) << r.err;
    EXPECT_NE(r.err.find("a second stop signal: ending at once; the trace may be cut"),
              std::string::npos)
        << r.err;
}

// The back end's error lines (a faulty preferences file, a picture that cannot be loaded) are
// errors of the run: on stderr, in the trace as `error` (scene -1 before the first load), and
// counted in the autoplay's loop line.
TEST_F(RunnerTest, TheBackEndsErrorLinesAreTracedAndCounted) {
    const std::string prefs = write("prefs/prefs.json", R"({"muted": 1})").parent_path().string();
    write("assets/scenes/scene00.json",
          R"({"objects": [{"name": "board", "sprite": {"image": "nothere"}}]})");
    write("assets/settings.json", "{}");
    const std::string assets = (dir / "assets").string();
    const std::string shot = (dir / "shot.png").string();
    const fs::path trace = dir / "trace.jsonl";
    struct Case {
        const char* name;
        std::vector<std::string_view> args;
        const char* text;  // a part of the error line
        int scene;
        const char* loopLine;  // "" where there is no loop line
    } cases[] = {
        {"a faulty preferences file",
         {"--prefs", prefs, "--autoplay", "--loops", "1"},
         "/muted: expected true or false",
         -1,
         "scenes visited (0 1 1 1 2 3 4 5 15 6 7 8 9 10 11 2 12 13 14), 1 error\n"},
        {"a picture that is not there",
         {"--assets", assets, "--screenshot", shot, "--at", "0"},
         R"("nothere")",
         0,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string_view> args = c.args;
        args.push_back("--trace");
        const std::string traceFile = trace.string();
        args.push_back(traceFile);
        std::string out, err;
        ASSERT_EQ(run(args, out, err), 0) << err;
        std::vector<nlohmann::json> errors;
        for (const nlohmann::json& e : traceEvents(trace))
            if (e["ev"] == "error") errors.push_back(e);
        ASSERT_EQ(errors.size(), 1u) << err;
        const std::string text = errors[0]["text"];
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        EXPECT_EQ(errors[0]["scene"], c.scene);
        EXPECT_NE(err.find("error: " + text + "\n"), std::string::npos) << err;
        if (*c.loopLine != '\0') {
            EXPECT_NE(out.find(c.loopLine), std::string::npos) << out;
        }
    }
}

}  // namespace
}  // namespace al

namespace al {
namespace {

// Each frame's trace is in the file as the frame ends: a run killed in the middle of its play
// leaves whole lines, up to about the moment it was killed.
TEST_F(RunnerTest, AKilledRunLeavesItsTraceUpToItsLastFrames) {
    const fs::path trace = dir / "trace.jsonl";
    // Endless, so paced to real time; a watched object writes a line every frame.
    const ChildRun r = runInChild(
        {"--trace", trace.string(), "--watch", "BgSound"}, nullptr,
        [](pid_t pid) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            ::kill(pid, SIGKILL);
        },
        10);
    EXPECT_EQ(r.code, -1) << "killed";
    std::ifstream in(trace, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n') << "a cut line";
    std::istringstream lines(text);
    std::string line, last;
    while (std::getline(lines, line)) {
        EXPECT_TRUE(nlohmann::json::accept(line)) << line;
        last = line;
    }
    EXPECT_GE(nlohmann::json::parse(last)["t"].get<double>(), 0.5) << last;
}

}  // namespace
}  // namespace al
