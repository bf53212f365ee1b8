// The frame, scene loading, routines and the failure rule, driven through the pointer path
// and read back from the trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>

#include "core/draw.hpp"
#include "support/source_line.hpp"
#include "support/test_world.hpp"

namespace al {
namespace {

using test::TestWorld;

// A station-like controller: an intro routine, a "next" button, a pass counter field and a
// class-wide counter, and a routine that runs into a missing object.
struct Station : Behaviour {
    // Must match the "type" in the scene JSON. It is also the first half of the place named in an
    // error, as in "Station.broken".
    static constexpr std::string_view kType = "Station";
    // Static, so it outlives scenes and worlds. The fixture sets it back to 0, otherwise a test's
    // result would depend on which tests ran before it.
    static inline int classWide = 0;
    int passCount = 0;
    int nextScene = 3;

    // The name given here is the key under "fields" in the scene JSON, and the value read there
    // replaces the default of 3.
    void fields(FieldVisitor& v) override { v.field("nextScene", nextScene); }
    void start() override {
        log("start begins");
        // Stands between two log lines on purpose: "main 0" appearing between them proves that the
        // routine runs up to its first wait inside this call.
        startRoutine<&Station::main>();
        log("start ends");
    }
    StepRoutine main() {
        log("main 0");
        co_await wait(0.5);
        log("main 1");
        ++passCount;
        ++classWide;
    }
    StepRoutine broken() {
        log("broken 0");
        // Puts the failure in a later step, run by the frame, and not in the call that starts the
        // routine.
        co_await wait(0.2);
        // The test finds this line by its exact text to build the expected error, so an edit here
        // has to be repeated there.
        obj("ghost").tint(kShown);
        log("broken after ghost");
        co_await wait(0.2);
        log("broken 2");
    }
    // Has no end of its own and runs until the world drops it. Tick i is due i * 0.1 s after the
    // start, so "tick 9" is due at 0.9 s.
    StepRoutine ticker() {
        for (int i = 0;; ++i) {
            log("tick " + std::to_string(i));
            co_await wait(0.1);
        }
    }
    void nextFunction() {
        // Comes before the delayed call so that a missing "onButton" throws here and no load is
        // scheduled. The text of this line is also searched for by a test.
        obj("onButton").play();
        CallLater<&Station::nextAction>(1.0);
    }
    void nextAction() { loadScene(nextScene); }
    MethodTable methods() const override {
        // Static, so the array is built once and stays valid after the return. The names matter as
        // text: the "next" button in the scene JSON asks for "nextFunction" by name.
        static const Method table[] = {AL_METHOD(Station, main), AL_METHOD(Station, broken),
                                       AL_METHOD(Station, ticker), AL_METHOD(Station, nextFunction),
                                       AL_METHOD(Station, nextAction)};
        return table;
    }
};

// Kept across loads with the single-instance rule.
struct Keeper : Behaviour {
    static constexpr std::string_view kType = "Keeper";
    static inline int starts = 0;
    bool claimed = false;
    // Claimed in awake and not in start, so the outcome is settled before start could run; a
    // second Keeper then goes without raising `starts`.
    void awake() override { claimed = claimSingleInstance(typeid(Keeper)); }
    void start() override { ++starts; }
};

std::string stationScene(int nextScene, bool withKeeper = false) {
    // Ends in a comma because it is placed in front of the "Scene" object; the empty variant
    // leaves the JSON valid as well.
    std::string keeper =
        withKeeper ? R"({"name": "Music", "behaviours": [{"type": "Keeper"}]},)" : "";
    // The objects serve different tests: "next" has the sprite, collider and button a tap needs,
    // "hidden" is active but fully transparent, and "sleeper" is inactive. Only "Scene" takes the
    // parameter, so 3 gives "fields": {"nextScene": 3}.
    return R"({"objects": [)" + keeper + R"(
        {"name": "Scene", "behaviours": [{"type": "Station", "fields": {"nextScene": )" +
           std::to_string(nextScene) + R"(}}]},
        {"name": "onButton", "sound": {"clip": "click"}},
        {"name": "next", "position": [6, -3, 0],
         "sprite": {"image": "next", "size": [2, 1], "order": 5},
         "collider": {}, "button": {"handler": "nextFunction"}},
        {"name": "hidden", "sprite": {"image": "x", "tint": [0, 0, 0, 0]}},
        {"name": "sleeper", "active": false, "sprite": {"image": "x"}}
    ]})";
}

// Keeps the order of logging and leaves out other levels, so index 0 is the first info line even
// when errors were logged.
std::vector<std::string> infoLines(const TestWorld& tw) {
    std::vector<std::string> out;
    for (const auto& l : tw.platform.log.lines())
        if (l.level == LogLevel::Info) out.push_back(l.text);
    return out;
}

// Destroys and looks up within one call, which no test could do between two frames. It is attached
// from code and not named in a scene, so the fixture does not register it.
struct Destroyer : Behaviour {
    static constexpr std::string_view kType = "Destroyer";
    bool foundAfter = false;
    void start() override {
        obj("hidden").destroy();
        foundAfter = findObject("hidden") != nullptr;
    }
};

class WorldTest : public ::testing::Test {
   protected:
    // Launches nothing; each test picks its scene after this. The Keeper is in scene 0 only, and
    // no scene 9 is defined, which the missing-scene test depends on.
    void SetUp() override {
        tw.registry.add<Station>().add<Keeper>();
        Station::classWide = 0;
        Keeper::starts = 0;
        tw.scene(0, stationScene(3, true));
        tw.scene(1, stationScene(1));
        tw.scene(3, stationScene(0));
    }
    // Looks the controller up afresh on each call, since a load replaces it; a reference taken
    // before a load must not be used after it. The cast relies on Station being the first
    // behaviour of "Scene".
    Station& station() {
        return static_cast<Station&>(*tw.world->require("Scene").behaviours.at(0));
    }
    TestWorld tw;
};

TEST_F(WorldTest, StepZeroRunsInsideTheStartCall) {
    tw.launch(0);
    const auto lines = infoLines(tw);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "start begins");
    EXPECT_EQ(lines[1], "main 0");
    EXPECT_EQ(lines[2], "start ends");
    // Stops one frame short of 0.5 s, so that the single frame below is the one that reaches the
    // due time.
    tw.runUntil(0.5 - TestWorld::kDt);
    EXPECT_EQ(station().passCount, 0) << "step 1 must wait the full 0.5 s";
    tw.frames(1);
    EXPECT_EQ(station().passCount, 1) << "step 1 runs in the first frame at 0.5 s";
}

// A step that runs late hands its lateness on to nothing: its own next wait, the call it
// schedules, the routine it starts and the call that call schedules all count from the time
// each was due. Everything is due on a multiple of 0.05 s, which 24 fps frames rarely hit.
struct LateSteps : Behaviour {
    static constexpr std::string_view kType = "LateSteps";
    void start() override { startRoutine<&LateSteps::main>(); }
    StepRoutine main() {
        co_await wait(0.05);
        log("main 1");
        // Main's first wait was due at 0.05 s but runs in frame 2, at 0.083 s. Counted from the
        // due time, this call, the child's wait and main's next wait all fall due at 0.10 s, which
        // frame 3 (0.125 s) is the first to reach.
        CallLater<&LateSteps::call>(0.05);
        startRoutine<&LateSteps::child>();
        co_await wait(0.05);
        log("main 2");
    }
    StepRoutine child() {
        co_await wait(0.05);
        log("child 1");
    }
    void call() {
        log("call");
        // Due at 0.15 s, counted from this call's own due time of 0.10 s, so it runs in frame 4 at
        // 0.167 s.
        CallLater<&LateSteps::callAgain>(0.05);
    }
    void callAgain() { log("call again"); }
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(LateSteps, main), AL_METHOD(LateSteps, child),
                                       AL_METHOD(LateSteps, call), AL_METHOD(LateSteps, callAgain)};
        return table;
    }
};

TEST(WorldTime, WaitsAndDelaysCountFromWhenTheirStepOrCallWasDue) {
    TestWorld tw;
    tw.registry.add<LateSteps>();
    tw.scene(0, R"({"objects": [{"name": "Scene", "behaviours": [{"type": "LateSteps"}]}]})");
    // Set before the launch so that all frames have this length, about 0.0417 s; the first frame
    // therefore falls just short of the first wait.
    tw.dtSeconds = 1.0 / 24;
    tw.launch(0);
    tw.runUntil(0.5);
    // (text, frame); frame k is at k/24 s, calls run before routine steps. Counting from the
    // frame that ran the step would put "call", "main 2" and "child 1" in frame 4 and
    // "call again" in frame 6.
    const std::vector<std::pair<std::string, int>> expected{
        {"main 1", 2}, {"call", 3}, {"main 2", 3}, {"child 1", 3}, {"call again", 4}};
    std::vector<std::pair<std::string, int>> got;
    for (const auto& e : tw.trace.of("log")) got.emplace_back(e["text"], e["f"].get<int>());
    // Compares the whole list, so an extra line or a swapped order within frame 3 fails too.
    EXPECT_EQ(got, expected);
}

TEST_F(WorldTest, FailingStepLogsOnceAndEndsOnlyItsRoutine) {
    tw.launch(0);
    Station& s = station();
    // Calling s.broken() only makes the routine, and the world takes it over. The name passed
    // along is what the error prints after "Station.".
    tw.world->startRoutine(s, s.broken(), "broken");
    tw.world->startRoutine(s, s.ticker(), "ticker");
    ObjectRef(*tw.world, tw.world->require("next"))
        .tween(TweenKind::Move, {.x = 0.0f, .time = 2, .easetype = linear});
    // One second covers the failure at 0.2 s, the intro's step at 0.5 s and "tick 9" at 0.9 s.
    // Tick 10 is due right at the end, so the test does not count it.
    tw.runFor(1.0);

    const auto errors = tw.errors();
    ASSERT_EQ(errors.size(), 1u);
    // One line: what was missing, the routine, and the line of the failing action.
    EXPECT_EQ(errors[0],
              "NullReferenceException: no active object named \"ghost\" (in "
              "Station.broken at " +
                  test::sourceSite("tests/core/world_test.cpp", "obj(\"ghost\").tint(kShown);") +
                  ")");
    const auto lines = infoLines(tw);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "broken after ghost"), 0);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "broken 2"), 0);
    // The rest of the scene plays on: the other routine ticks, the tween moves.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "tick 9"), 1);
    EXPECT_EQ(s.passCount, 1);
    // The move goes from x = 6 to 0 in 2 s, linearly, so it is at 3 after 1 s. At 3 units per
    // second the tolerance of 0.05 allows for about 1/60 s.
    EXPECT_NEAR(tw.world->require("next").transform.localPosition.x, 3.0f, 0.05f);
    EXPECT_EQ(tw.trace.of("error").size(), 1u);
}

TEST_F(WorldTest, FailureInAButtonHandlerStopsThatHandlerOnly) {
    // Replaces the fixture's scene 0 before the launch with one that has no "onButton", so the
    // first line of the handler throws.
    tw.scene(0, R"({"objects": [
        {"name": "Scene", "behaviours": [{"type": "Station"}]},
        {"name": "next", "sprite": {"image": "next"}, "collider": {}, "button": {"handler": "nextFunction"}}
    ]})");
    tw.launch(0);
    tw.tap("next");
    // Longer than the handler's 1 s delay, so a load that had been scheduled after all would show
    // up in the trace.
    tw.runFor(2.0);
    ASSERT_EQ(tw.errors().size(), 1u) << "play \"onButton\" has no object to play";
    EXPECT_EQ(tw.errors()[0],
              "NullReferenceException: no active object named \"onButton\" (in "
              "Station.nextFunction at " +
                  test::sourceSite("tests/core/world_test.cpp", "obj(\"onButton\").play();") + ")");
    EXPECT_TRUE(tw.trace.of("load_request").empty()) << "the handler stopped before CallLater";
    EXPECT_EQ(station().passCount, 1) << "the intro routine went on";
}

TEST_F(WorldTest, TwoPressesOnNextLoadTheNextSceneOnceAboutASecondLater) {
    tw.launch(0);
    tw.runUntil(2.0);
    tw.tap("next");
    // The tap is handled by a frame, so one has to pass before the trace holds a press to read.
    tw.frames(1);
    const double firstPress = tw.trace.of("press").at(0)["t"].get<double>();
    tw.runFor(0.3);
    tw.tap("next");
    // The second press comes about 0.3 s after the first, so its call would be due about 0.3 s
    // after the first one's load. Three more seconds go well past both.
    tw.runFor(3.0);

    EXPECT_EQ(tw.trace.of("press").size(), 2u);
    EXPECT_EQ(tw.trace.of("sound").size(), 2u) << "each press plays the sound";
    std::vector<nlohmann::ordered_json> loads;
    for (const auto& e : tw.trace.of("load"))
        if (e["index"] == 3) loads.push_back(e);
    ASSERT_EQ(loads.size(), 1u) << "the second call is dropped with the old scene";
    // The load happens in the first frame at or after the due time, so it can be up to one frame
    // late; 1e-6 covers rounding in the sums.
    EXPECT_NEAR(loads[0]["t"].get<double>() - firstPress, 1.0, TestWorld::kDt + 1e-6);
    EXPECT_EQ(tw.world->currentSceneIndex(), 3);
}

TEST_F(WorldTest, DisabledButtonIgnoresPresses) {
    tw.launch(0);
    // This handle is made from the object and not from its name, and the button stays off because
    // nothing turns it on again before the tap.
    ObjectRef(*tw.world, tw.world->require("next")).button(false);
    tw.tap("next");
    tw.runFor(2.0);
    EXPECT_TRUE(tw.trace.of("press").empty());
    EXPECT_EQ(tw.world->currentSceneIndex(), 0);
}

TEST_F(WorldTest, ReloadGivesFreshFieldsAndKeepsClassWideCounters) {
    // Launching scene 1 also brings in scene 0's kept objects, but not scene 0's controller, so
    // one Station runs and classWide reaches exactly 1.
    tw.launch(1);
    tw.runFor(0.6);
    EXPECT_EQ(station().passCount, 1);
    EXPECT_EQ(Station::classWide, 1);
    tw.world->loadScene(1);
    // loadScene only asks for the load, which takes place at the end of a frame, so one frame has
    // to run before the new controller can be looked up.
    tw.frames(1);
    EXPECT_EQ(tw.world->currentSceneIndex(), 1);
    EXPECT_EQ(station().passCount, 0) << "a fresh controller";
    EXPECT_EQ(Station::classWide, 1) << "class-wide counters live for the run";
    tw.runFor(0.6);
    EXPECT_EQ(Station::classWide, 2);
}

// Values a game keeps for a run, in the world's state slots (no initialiser: value-initialised,
// so the passes start at 0), and one that counts how many are alive.
struct RunCounters {
    int passes;
    std::string last;
};
// Copying is deleted, so `count` moves only when a slot is made or destroyed, and a stray copy
// would not compile.
struct Alive {
    static inline int count = 0;
    Alive() { ++count; }
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
    ~Alive() { --count; }
};

// One value per type and world: made at first use, the same at every later use (a const look
// included), a second world's its own, and gone with its world.
TEST(WorldState, OneValuePerTypeAndWorldMadeAtFirstUseGoneWithTheWorld) {
    // Uses make() and launches no scene, as the state slots belong to the world and not to what is
    // loaded in it.
    TestWorld a, b;
    World& wa = a.make();
    World& wb = b.make();
    wa.state<RunCounters>().passes = 2;
    wa.state<RunCounters>().last = "sheet";
    EXPECT_EQ(&wa.state<RunCounters>(), &wa.state<RunCounters>());
    const World& constWorld = wa;
    EXPECT_EQ(constWorld.state<RunCounters>().last, "sheet");
    EXPECT_EQ(wb.state<RunCounters>().passes, 0) << "another world starts fresh";
    EXPECT_EQ(Alive::count, 0) << "nothing is made before its first use";
    (void)wa.state<Alive>();
    (void)wa.state<Alive>();
    EXPECT_EQ(Alive::count, 1);
    EXPECT_EQ(wa.state<RunCounters>().passes, 2) << "each type has its own value";
    // Destroys world `a`, so `wa`, `constWorld` and references into its state are dead from here
    // on; only `wb` is used below.
    a.world.reset();
    EXPECT_EQ(Alive::count, 0) << "destroyed with its world";
    EXPECT_EQ(wb.state<RunCounters>().passes, 0);
}

TEST_F(WorldTest, LoadEndsRoutinesCallsAndTweensOfTheOldScene) {
    tw.launch(0);
    Station& s = station();
    tw.world->startRoutine(s, s.ticker(), "ticker");
    tw.world->callLater(s, kMethod<&Station::nextAction>, 5.0);  // would load scene 3 much later
    tw.world->loadScene(1);
    tw.frames(1);
    const std::size_t ticks = infoLines(tw).size();
    EXPECT_EQ(tw.world->scheduler().callCount(), 0u);
    // Passes the 5 s at which the old call was due. Had it survived the load, the world would now
    // be in scene 3 and not 1.
    tw.runFor(6.0);
    std::size_t laterTicks = 0;
    for (const auto& l : infoLines(tw)) laterTicks += l.starts_with("tick");
    EXPECT_LE(laterTicks, ticks);
    EXPECT_EQ(tw.world->currentSceneIndex(), 1);
}

TEST_F(WorldTest, AHeldLoadWaitsWithTheSceneRunningAndGoesOnceLet) {
    tw.launch(0);
    bool let = false;
    std::vector<int> asked;
    // Captures locals by reference, so the hook is good only while this test body runs. It records
    // each question and answers with the current value of `let`.
    tw.world->mayLoad = [&](int index) {
        asked.push_back(index);
        return let;
    };
    tw.world->loadScene(1);
    tw.frames(3);
    EXPECT_EQ(tw.world->currentSceneIndex(), 0) << "held";
    EXPECT_EQ(asked, (std::vector<int>{1, 1, 1})) << "asked again at the end of each frame";
    EXPECT_NE(tw.world->findObject("next"), nullptr) << "the old scene goes on meanwhile";
    let = true;
    // The pending request is asked about a fourth time, gets yes and loads within this same frame.
    // The two frames after it add no question, so the count stays at 4.
    tw.frames(1);
    EXPECT_EQ(tw.world->currentSceneIndex(), 1);
    tw.frames(2);
    EXPECT_EQ(asked.size(), 4u) << "nothing left to ask about";
}

TEST_F(WorldTest, FindObjectRules) {
    tw.launch(0);
    World& w = *tw.world;
    EXPECT_NE(w.findObject("hidden"), nullptr) << "hidden by tint is still found";
    ObjectRef(w, w.require("hidden")).localScale({0, 0, 0});
    EXPECT_NE(w.findObject("hidden"), nullptr) << "zero scale is still found";
    EXPECT_EQ(w.findObject("sleeper"), nullptr) << "inactive objects are not found";
    EXPECT_EQ(w.findObject("nobody"), nullptr);
    EXPECT_THROW(w.require("nobody"), NullReference);

    // Destroyed this frame: found until the frame ends.
    Destroyer& d = ObjectRef(w, "Scene").attach<Destroyer>();
    tw.frames(1);
    EXPECT_TRUE(d.foundAfter);
    EXPECT_EQ(w.findObject("hidden"), nullptr);
    EXPECT_NE(w.findObject("Music"), nullptr) << "kept objects are found";
}

TEST_F(WorldTest, SingleInstanceSurvivesLoadsAndItsDuplicateRemovesItself) {
    tw.launch(0);
    EXPECT_EQ(Keeper::starts, 1);
    tw.world->loadScene(3);
    tw.frames(1);
    tw.world->loadScene(0);  // brings a second Keeper
    // The first frame performs the load that brings the second "Music"; the other gives the
    // duplicate time to go.
    tw.frames(2);
    int keepers = 0;
    // Walks the list because findObject returns a single object and could not show a duplicate.
    // Objects marked `gone` may still be listed, so they are left out.
    for (const auto& o : tw.world->objects())
        if (o->name == "Music" && !o->gone) ++keepers;
    EXPECT_EQ(keepers, 1);
    EXPECT_EQ(Keeper::starts, 1) << "the duplicate never starts";
    EXPECT_NE(tw.world->singleInstance<Keeper>(), nullptr);
}

TEST_F(WorldTest, LaunchingLaterSceneCreatesSceneZerosKeptObjectsFirst) {
    tw.launch(3);
    EXPECT_EQ(tw.world->currentSceneIndex(), 3);
    EXPECT_NE(tw.world->findObject("Music"), nullptr);
    EXPECT_EQ(Keeper::starts, 1);
    // Only scene 3's controller ran its start handler.
    const auto lines = infoLines(tw);
    // Scene 0's file is used for its kept objects, but it has a Station as well; a count of 2
    // would mean that controller had been started too.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "start begins"), 1);
}

TEST_F(WorldTest, LoadingAMissingSceneKeepsTheCurrentOne) {
    tw.launch(0);
    tw.world->loadScene(9);
    tw.frames(1);
    ASSERT_EQ(tw.errors().size(), 1u);
    EXPECT_NE(tw.errors()[0].find("scene 9"), std::string::npos) << tw.errors()[0];
    EXPECT_EQ(tw.world->currentSceneIndex(), 0);
    EXPECT_NE(tw.world->findObject("next"), nullptr);
}

// ---- A scene whose objects form one long parent chain ----------------------------------

struct ChainEnd : Behaviour {
    // Sits on "o0", while the button that names its method is on the last object, so a press ties
    // the two ends of the chain together.
    static constexpr std::string_view kType = "ChainEnd";
    static inline int presses = 0;
    void pressed() { ++presses; }
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(ChainEnd, pressed)};
        return table;
    }
};

// `depth` objects "o0" .. each the parent of the next; the last is a button. With `loop`,
// the first names the last as its parent.
std::string chainScene(int depth, bool loop) {
    // A depth of 3 gives o0, o1 under o0 and o2 under o1; with `loop`, o0 also names o2. Only o0
    // has a position, so an object's world position equals (2, 1) only if its whole chain is
    // followed. Only the last has a collider, so it alone can take the press.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) {
        text += R"({"name": "o)" + std::to_string(i) + '"';
        if (i > 0 || loop)
            text += R"(, "parent": "o)" + std::to_string(i > 0 ? i - 1 : depth - 1) + '"';
        if (i == 0) text += R"(, "position": [2, 1, 0], "behaviours": [{"type": "ChainEnd"}])";
        text += R"(, "sprite": {"image": "box", "size": [1, 1]})";
        if (i == depth - 1) text += R"(, "collider": {}, "button": {"handler": "pressed"})";
        text += i + 1 < depth ? "}," : "}";
    }
    return text + "]}";
}

// Destroying, the loop check, world placements and drawing each walk the chain once, without
// recursion: a chain as deep as a large scene is long loads, plays, draws, takes a press at
// its deep end and goes.
TEST(DeepChain, AHundredThousandDeepSceneLoadsPlaysAndGoes) {
    // Deep enough that one nested call per level could exhaust the stack, so a recursive walk
    // would tend to crash here.
    constexpr int kDepth = 100'000;
    // The clock value in the name keeps apart the directories of separate runs.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("al_deep_chain_" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::filesystem::create_directories(dir);
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the library reads it.
    std::ofstream(dir / "scene00.json") << chainScene(kDepth, false);
    std::ofstream(dir / "scene01.json") << R"({"objects": [{"name": "after"}]})";
    std::ofstream(dir / "scene02.json") << chainScene(kDepth, true);

    BehaviourRegistry registry;
    registry.add<ChainEnd>();
    HeadlessPlatform platform{1};
    SceneLibrary scenes(dir, registry);
    std::string error;
    // The looped scene is refused when it is read: the result is null and `error` names the file
    // and the object whose parent closes the loop.
    EXPECT_EQ(scenes.get(2, error), nullptr);
    EXPECT_NE(error.find("scene02.json: /objects/0/parent: the parents form a loop"),
              std::string::npos)
        << error;

    // Declared after the platform, registry and library it is built from, so it is destroyed
    // before them.
    World world(platform.platform(), registry, scenes);
    ChainEnd::presses = 0;
    world.launch(0);
    ASSERT_EQ(world.objects().size(), static_cast<std::size_t>(kDepth));
    SceneObject& end = world.require("o" + std::to_string(kDepth - 1));
    const Vec3 at = world.worldPosition(end);
    EXPECT_FLOAT_EQ(at.x, 2);
    EXPECT_FLOAT_EQ(at.y, 1);
    EXPECT_EQ(scenePictures(*scenes.get(0, error)).size(), static_cast<std::size_t>(kDepth));

    // All the sprites lie on this one point, since no object but o0 is moved. The screen position
    // comes from the deepest object's world position, so the press also checks that placement.
    const Vec2 s = Camera::worldToScreen({at.x, at.y});
    world.input().push({PointerOp::Down, s});
    // Down and up are both queued before a single frame, which has to handle them in order and
    // count one press.
    world.input().push({PointerOp::Up, s});
    world.frame(1.0 / 60);
    EXPECT_EQ(ChainEnd::presses, 1);
    DrawList list;
    buildDrawList(world, list);
    EXPECT_EQ(list.items.size(), static_cast<std::size_t>(kDepth));
    // Checks the first and last items drawn; an item placed by its own local position alone would
    // be at (0, 0) unless it was o0's.
    for (const DrawItem& d : {list.items.front(), list.items.back()}) {
        EXPECT_FLOAT_EQ(d.tx, 2);
        EXPECT_FLOAT_EQ(d.ty, 1);
    }

    world.loadScene(1);
    // Takes down the whole chain and loads the small scene in one frame, leaving "after" as the
    // only object.
    world.frame(1.0 / 60);
    EXPECT_EQ(world.currentSceneIndex(), 1);
    ASSERT_EQ(world.objects().size(), 1u);
    EXPECT_EQ(world.findObject("o0"), nullptr);
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace al
