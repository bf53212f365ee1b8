// The limits of the files the game reads: each file or value over its limit is refused with one
// message naming the file and the place, and what the benches and a deep chain need is within.
#include "platform/file_limits.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/options.hpp"
#include "app/prefs.hpp"
#include "app/runner.hpp"
#include "app/settings.hpp"
#include "core/registry.hpp"
#include "core/scene_data.hpp"
#include "core/world.hpp"
#include "platform/headless/headless.hpp"
#include "platform/sdl/svg_check.hpp"
#include "platform/sound_files.hpp"

namespace al {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Gives each test its own directory under the system's temporary one: SetUp makes it before the
// test body runs and TearDown deletes it with everything written there, so no file carries over
// from one test to the next.
class FileLimits : public ::testing::Test {
   protected:
    void SetUp() override {
        // The clock's tick count goes into the name so that tests run one after the other get
        // different directories.
        dir = fs::temp_directory_path() /
              ("al_file_limits_" +
               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    fs::path write(const std::string& name, const std::string& text) {
        // Binary mode keeps the byte count equal to the text's length, which the exact limits
        // below depend on. The stream is a temporary, so the file is flushed and closed before the
        // path is returned.
        std::ofstream(dir / name, std::ios::binary) << text;
        return dir / name;
    }
    // A file of `bytes` bytes that costs no disk: over a limit by size alone, so a reader that
    // read it before looking at its size would spend the whole of it.
    fs::path sparse(const std::string& name, std::uintmax_t bytes) {
        const fs::path p = write(name, "{");
        // Growing the file fills it with zero bytes after the brace, so the content is no valid
        // JSON either. A reader that parsed it would give some other message than the one about
        // size.
        fs::resize_file(p, bytes);
        return p;
    }

    fs::path dir;
};

// One object with `extra` added to it; the scene's text.
std::string sceneWith(const json& extra) {
    json o{{"name", "a"}};
    // Keys in `extra` replace those already there, which is how the case with the long object name
    // overrides "a".
    o.update(extra);
    return json{{"objects", json::array({o})}}.dump();
}

std::string sceneError(const std::string& text) {
    // The registry is empty, so the type "T" of the behaviours case is unknown to it. That case
    // still expects the message about the count, and one about the type would fail it.
    BehaviourRegistry registry;
    return parseScene(text, "s.json", registry).error;
}

TEST_F(FileLimits, EachFileOrValueOverItsLimitIsRefusedWithItsPlace) {
    // One byte over the limit, 257 for a limit of 256. The loops below run with <= for the same
    // reason: each list ends one entry past its maximum.
    const std::string longText(kMaxSceneTextBytes + 1, 'x');
    json manyFrames = json::array();
    for (std::size_t i = 0; i <= kMaxClipFrames; ++i) manyFrames.push_back("f");
    json manyBehaviours = json::array();
    for (std::size_t i = 0; i <= kMaxObjectBehaviours; ++i)
        manyBehaviours.push_back({{"type", "T"}});
    json manyPlacements = json::array();
    for (std::size_t i = 0; i <= kMaxPlacements; ++i) manyPlacements.push_back(std::to_string(i));

    // Inputs are built from the limit constants, while the expected texts spell the numbers out.
    // Changing a limit therefore fails its case until the message here is changed too.
    struct Case {
        const char* what;
        std::function<std::string()> error;  // the reader's one message
        std::string expected;
    } cases[] = {
        {"prefs too big",
         [&] {
             sparse(kPrefsFile, kMaxPrefsFileBytes + 1);
             const PrefsResult r = loadPrefs(dir);
             // A refused file must also leave the default preferences in place, so a muted result
             // replaces the message and fails the comparison.
             return r.prefs.muted ? "muted" : r.error;
         },
         (dir / kPrefsFile).string() +
             ": larger than 65536 bytes, the most a preferences file may hold; using the default "
             "preferences"},
        {"settings too big",
         [&] {
             return loadSettings(sparse("big.json", kMaxSettingsFileBytes + 1).string(), false)
                 .error;
         },
         (dir / "big.json").string() +
             ": larger than 1048576 bytes, the most a settings file may hold; using the default "
             "settings"},
        {"a setting's text too long",
         [&] {
             return parseSettings(json{{"storePageUrl", std::string(3000, 'u')}}.dump(), "s.json")
                 .error;
         },
         "s.json: /storePageUrl: a text of 3000 bytes, more than the 2048 a setting may have; "
         "using the default settings"},
        {"too many placements",
         [&] {
             return parseSettings(
                        json{{"secondaryNetwork", {{"placements", manyPlacements}}}}.dump(),
                        "s.json")
                 .error;
         },
         "s.json: /secondaryNetwork/placements: 17 placements, more than the 16 allowed; using "
         "the default settings"},
        {"scene file too big",
         [&] {
             sparse("scene00.json", kMaxSceneFileBytes + 1);
             BehaviourRegistry registry;
             SceneLibrary scenes(dir, registry);
             std::string error;
             // Success returns a word that matches no expected message, so a scene that loads in
             // spite of its size fails the case.
             return scenes.get(0, error) == nullptr ? error : "loaded";
         },
         "scene00.json: larger than 33554432 bytes, the most a scene file may hold; scene 0 "
         "refused"},
        {"label text too long",
         [&] {
             return sceneError(sceneWith({{"text", {{"value", longText}}}}));
         },
         "s.json: /objects/0/text/value: a text of 257 bytes, more than the 256 a scene's text "
         "may have"},
        {"object name too long",
         [&] {
             return sceneError(sceneWith({{"name", longText}}));
         },
         "s.json: /objects/0/name: a text of 257 bytes, more than the 256 a scene's text may "
         "have"},
        {"too many frames",
         [&] {
             return sceneError(
                 sceneWith({{"animator", {{"clips", {{"run", {{"frames", manyFrames}}}}}}}}));
         },
         "s.json: /objects/0/animator/clips/run/frames: 257 frames, more than the 256 allowed"},
        {"too many behaviours",
         [&] {
             return sceneError(sceneWith({{"behaviours", manyBehaviours}}));
         },
         "s.json: /objects/0/behaviours: 17 behaviours, more than the 16 allowed"},
        {"too many objects",
         [&] {
             // Built as text: the first object has no comma before it and each later one does,
             // giving 200001 empty objects.
             std::string text = R"({"objects": [)";
             for (std::size_t i = 0; i <= kMaxSceneObjects; ++i) text += i ? ",{}" : "{}";
             return sceneError(text + "]}");
         },
         "s.json: /objects: 200001 objects, more than the 200000 allowed"},
        {"input script too big",
         [&] {
             Options o;
             o.headless = true;
             o.assetsDir = dir.string();
             o.inputFile = sparse("taps.txt", kMaxInputScriptBytes + 1).string();
             std::ostringstream out, err;
             const int code = runGame(o, out, err);
             // The exit code is put before the error output, so one comparison checks both: code
             // 2, then the message with its newline.
             return std::to_string(code) + " " + err.str();
         },
         "2 " + (dir / "taps.txt").string() +
             ": larger than 1048576 bytes, the most an input script may hold\n"},
        {"picture too big",
         [&] { return pictureFileFault(sparse("big.svg", kMaxPictureFileBytes + 1)); },
         "larger than 1048576 bytes, the most a picture file may hold"},
        {"sound too big", [&] { return soundFileFault(sparse("big.wav", kMaxSoundFileBytes + 1)); },
         "larger than 2097152 bytes, the most a sound file may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reader runs only here, so each case makes its file at its own turn. The files share
        // one directory, which works because their names differ.
        EXPECT_EQ(c.error(), c.expected);
    }
}

// A file of exactly its limit is read whole; one byte more is not read at all.
TEST_F(FileLimits, ReadingStopsOneBytePastTheLimit) {
    const std::string text(100, 'a');
    const fs::path p = write("a.txt", text);
    std::string got;
    EXPECT_EQ(readFileUpTo(p, 100, got), FileRead::Read);
    EXPECT_EQ(got, text);
    // A marker value shows that a refused read leaves the caller's string alone: with 100 bytes
    // against a limit of 99, nothing may be copied into it.
    got = "untouched";
    EXPECT_EQ(readFileUpTo(p, 99, got), FileRead::TooLarge);
    EXPECT_EQ(got, "untouched");
    EXPECT_EQ(readFileUpTo(dir / "absent", 100, got), FileRead::CannotRead);
    // Not a regular file, so no size to look at: the read itself stops.
    EXPECT_EQ(readFileUpTo("/dev/zero", 1000, got), FileRead::TooLarge);
}

// The shape bench_load loads, twice its largest case: rows of a parent and 24 children, each
// with a sprite, every 5th a collider, every 50th a button.
TEST_F(FileLimits, AHundredThousandObjectSceneIsWithinTheLimits) {
    constexpr int kObjects = 100'000;
    json list = json::array();
    for (int i = 0; i < kObjects; ++i) {
        json o{{"name", "obj" + std::to_string(i)},
               {"sprite", {{"image", "box"}, {"size", {0.4, 0.4}}}}};
        // Integer division rounds down to the row's first object: 37 / 25 * 25 is 25, so obj37
        // hangs under obj25. Multiples of 25 get no parent, which makes 4000 rows, each parent
        // listed before its children.
        if (i % 25 != 0) o["parent"] = "obj" + std::to_string(i / 25 * 25);
        if (i % 5 == 2) o["collider"] = {{"size", {0.4, 0.4}}};
        list.push_back(o);
    }
    write("scene00.json", json{{"objects", list}}.dump());
    BehaviourRegistry registry;
    SceneLibrary scenes(dir, registry);
    HeadlessPlatform platform{1};
    World world(platform.platform(), registry, scenes);
    // Scene 0 is the scene00.json written above. The empty registry is enough, since none of these
    // objects has a behaviour.
    world.launch(0);
    EXPECT_EQ(world.objects().size(), static_cast<std::size_t>(kObjects));
    // The object count shows that nothing was dropped, and the empty log that the launch reported
    // nothing.
    EXPECT_EQ(platform.log.lines().size(), 0u);
}

}  // namespace
}  // namespace al
