// The autoplay: what a careful child presses (and what it never does), when, and that it plays
// the shipped line as far as the line exists with no error on the way.
#include "app/autoplay.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "game/scene_table.hpp"
#include "support/game_stage.hpp"
#include "support/station_kit.hpp"

namespace al {
namespace {

using test::TestWorld;
using test::Trace;

// Stands in for the scene's controller: its handlers only log, so a press leaves the scene
// unchanged and its buttons stay on offer. The handler names matter, since the tests look at which
// button the autoplay picks by the name its button carries.
struct Tapper : Behaviour {
    static constexpr std::string_view kType = "Tapper";
    void tapped() { log("tapped"); }
    void rateFunction() { log("rate"); }
    void homeFunction() { log("home"); }
    void replayFunction() { log("replay"); }
    MethodTable methods() const override {
        static const Method table[] = {AL_METHOD(Tapper, tapped), AL_METHOD(Tapper, rateFunction),
                                       AL_METHOD(Tapper, homeFunction),
                                       AL_METHOD(Tapper, replayFunction)};
        return table;
    }
};

// Builds the JSON of one pressable object. `extra` lands after the button's own closing brace, so
// it must be empty or begin with a comma, as in `, "position": [0, 7, 0]`, and it can only add
// fields to the object. A field inside the button, such as "enabled", has to be written out by
// hand.
std::string button(const char* name, const char* handler, const char* extra) {
    return std::string(R"({"name": ")") + name + R"(", "sprite": {"image": "b"}, "collider": {},
        "button": {"handler": ")" +
           handler + "\"}" + extra + "}";
}

// Plays a one-scene world with `buttons` for `seconds` and returns what was pressed. With
// `earlierFinishes`, the scene stands in for the finish that many loops on.
std::vector<std::string> pressed(const std::string& buttons, int earlierFinishes = -1,
                                 double seconds = 3) {
    TestWorld tw;
    tw.registry.add<Tapper>();
    // The default of -1 plays the buttons in scene 0; zero or more plays them in the finish scene,
    // so 0 means a first finish with none before it.
    const int index = earlierFinishes < 0 ? 0 : kFinishScene;
    tw.scene(0, R"({"objects": []})");
    tw.scene(index,
             R"({"objects": [{"name": "c", "behaviours": [{"type": "Tapper"}]},)" + buttons + "]}");
    std::ostringstream log;
    // The fixed seed keeps the waits the same from run to run. The log is only a sink here and is
    // not looked at.
    Autoplay child({.seed = 4}, &log);
    child.addFinder(makeButtonFinder());
    World& w = tw.make();
    // Reports the earlier finishes straight to the autoplay, without loading anything. The launch
    // below then adds one more: with `earlierFinishes` 1 it is the second finish the child hears
    // of.
    for (int i = 0; i < earlierFinishes; ++i) child.sceneLoaded(w, kFinishScene);
    // Set before the launch, so that the launched scene is reported to the autoplay too.
    w.onSceneLoaded = [&](int loaded) { child.sceneLoaded(w, loaded); };
    tw.launch(index);
    while (w.time() < seconds) {
        // The autoplay is told the time at which the coming frame will end and has to act before
        // that frame runs, so that its touches are there for the frame to handle.
        child.beforeFrame(w, w.time() + TestWorld::kDt);
        w.frame(TestWorld::kDt);
    }
    // Reads the trace of real presses, not what the autoplay says it did, so a touch that reached
    // no button does not count.
    return Trace(tw.trace.events).ev("press").strings("handler");
}

// Each case runs for the default three seconds. The enabled button stays there all that time, so
// its single expected entry also shows that the child does not press it again.
TEST(Autoplay, PressesWhatAChildCanSeeAndPressOnlyAndNeverRate) {
    struct Case {
        const char* what;
        std::string buttons;
        // Handler names in press order; empty means that nothing may be pressed at all.
        std::vector<std::string> expected;
    } cases[] = {
        {"an enabled button, once", button("a", "tapped", ""), {"tapped"}},
        {"a disabled button",
         button("a", "tapped", R"(, "position": [-3, 0, 0])") + "," +
             R"({"name": "d", "position": [3, 0, 0], "sprite": {"image": "b"},
                                      "collider": {}, "button": {"handler": "tapped",
                                      "enabled": false}})",
         {"tapped"}},
        {"hidden by tint",
         R"({"name": "h", "sprite": {"image": "b", "tint": [0, 0, 0, 0]}, "collider": {},
             "button": {"handler": "tapped"}})",
         {}},
        {"off the screen", button("a", "tapped", R"(, "position": [0, 7, 0])"), {}},
        {"shrunk to nothing", button("a", "tapped", R"(, "scale": [0, 0, 0])"), {}},
        {"never the store", button("r", "rateFunction", ""), {}},
        {"the store beside a button",
         button("r", "rateFunction", "") + "," + button("a", "tapped", ""),
         {"tapped"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(pressed(c.buttons), c.expected);
    }
}

// Both buttons are visible and enabled in both runs, so only the count of finishes can decide
// between them.
TEST(Autoplay, OnTheFinishHomeAfterOddLoopsAndReplayAfterEvenOnes) {
    const std::string both = button("h", "homeFunction", R"(, "position": [-3, 0, 0])") + "," +
                             button("p", "replayFunction", R"(, "position": [3, 0, 0])");
    // No earlier finish makes this loop 1, which is odd, so home; one earlier finish makes it loop
    // 2, which is even, so replay.
    EXPECT_EQ(pressed(both, 0, 1.5), (std::vector<std::string>{"homeFunction"}));
    EXPECT_EQ(pressed(both, 1, 1.5), (std::vector<std::string>{"replayFunction"}));
}

// Several seeds are tried because the wait is drawn at random, and one draw could fall within the
// bounds by chance.
TEST(Autoplay, WaitsAHumanMomentBeforeEachPress) {
    for (std::uint64_t seed : {1u, 2u, 3u, 4u, 5u}) {
        SCOPED_TRACE(seed);
        TestWorld tw;
        tw.registry.add<Tapper>();
        tw.scene(0, R"({"objects": [{"name": "c", "behaviours": [{"type": "Tapper"}]},)" +
                        button("a", "tapped", "") + "]}");
        Autoplay child({.seed = seed}, nullptr);
        child.addFinder(makeButtonFinder());
        World& w = tw.launch(0);
        // Stops at the first press; the two-second limit ends the loop if none comes.
        while (Trace(tw.trace.events).ev("press").empty() && w.time() < 2) {
            child.beforeFrame(w, w.time() + TestWorld::kDt);
            w.frame(TestWorld::kDt);
        }
        const double at = Trace(tw.trace.events).ev("press").first();
        // The wait must lie between 0.2 and 0.8 seconds. The lower bound gives way only for
        // rounding, while the upper one allows two more frames, because a press can only happen as
        // a frame runs and not at the exact moment drawn.
        EXPECT_GE(at, 0.2 - 1e-9);
        EXPECT_LE(at, 0.8 + 2 * TestWorld::kDt);
    }
}

// While the grown-ups' gate asks (the monkey pressed rate, say), the careful child waits: it
// cannot read the question, and a press meant for the title would land on the gate. Closed,
// the child goes on with the title.
TEST(Autoplay, WaitsWhileTheGrownUpsGateAsks) {
    for (std::uint64_t seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        test::GameStage stage({0}, {1});
        Autoplay child({.seed = seed}, nullptr);
        child.addFinder(makeButtonFinder());
        World& w = stage.make();
        w.onSceneLoaded = [&](int index) { child.sceneLoaded(w, index); };
        w.launch(0);
        auto play = [&](double until) {
            while (w.time() < until) {
                child.beforeFrame(w, w.time() + TestWorld::kDt);
                w.frame(TestWorld::kDt);
            }
        };
        play(4.2);  // the title's buttons work from now on
        w.leaveGame("https://apps.example.com/assemblyline");
        play(20);
        const Trace trace(stage.tw.trace.events);
        EXPECT_TRUE(trace.ev("press").empty()) << trace.ev("press").strings("name").front();
        EXPECT_TRUE(stage.tw.platform.urls.opened().empty());
        stage.tw.tap("gateClose");
        play(22);
        EXPECT_EQ(Trace(stage.tw.trace.events).ev("press").strings("name"),
                  (std::vector<std::string>{"gateClose", "playButton"}));
        EXPECT_EQ(w.currentSceneIndex(), 1);
    }
}

// The order in which a run passes the scenes, title to finish.
std::vector<int> lineOrder() {
    // Starts with the title and the three passes of scene 1, which are written out because the
    // walk below asks only for the scene after 1. The size limit ends the walk should the line
    // ever lead round in a circle.
    std::vector<int> order{0, 1, 1, 1};
    for (int at = 1; (order.size() < 30);) {
        const auto n = nextSceneAfter(at);
        if (!n) break;
        order.push_back(*n);
        at = *n;
        // The next scene is looked up by index alone, which cannot tell two visits apart, so the
        // way on from scene 2 is chosen here: 3 after the first visit, 12 after a later one. The
        // visit was pushed just above, so a count of 1 means the first.
        if (at == 2) {
            const bool firstVisit = std::count(order.begin(), order.end(), 2) == 1;
            order.push_back(firstVisit ? 3 : 12);
            at = order.back();
        }
    }
    return order;
}

TEST(Autoplay, PlaysTheShippedLineAsFarAsItExistsWithNoError) {
    std::vector<int> shipped;
    // Collects the scenes whose files exist in the assets folder, so the test follows the line
    // further as scenes are added, with no change here.
    for (const SceneEntry& e : kSceneLine)
        if (std::filesystem::exists(std::filesystem::path(AL_ASSETS_DIR) / "scenes" /
                                    SceneLibrary::fileName(e.index)))
            shipped.push_back(e.index);
    test::GameStage stage(shipped, {});
    std::ostringstream log;
    Autoplay child({.seed = 7, .loops = 1}, &log);
    child.addFinder(makeButtonFinder());
    child.addFinder(makeDragFinder(7));
    World& w = stage.make();
    // Both hooks are needed before the launch: loads tell the autoplay where it is, and a refused
    // load tells it that the line goes no further.
    w.onSceneLoaded = [&](int index) { child.sceneLoaded(w, index); };
    w.onLoadRefused = [&](int index, const std::string& e) { child.loadRefused(w, index, e); };
    w.launch(0);
    // The limit of 900 seconds of game time keeps a child that is stuck from running for ever; the
    // assertion below then prints its log.
    while (!child.done() && w.time() < 900) {
        child.beforeFrame(w, w.time() + TestWorld::kDt);
        w.frame(TestWorld::kDt);
    }
    ASSERT_TRUE(child.done()) << log.str();
    const std::vector<int> loads = stage.loads();
    const std::vector<int> order = lineOrder();
    // Must come before the comparison: `std::equal` reads as many entries of `order` as there are
    // loads, and would run past its end if there were more loads than expected.
    ASSERT_LE(loads.size(), order.size());
    EXPECT_TRUE(std::equal(loads.begin(), loads.end(), order.begin())) << log.str();
    EXPECT_GE(loads.size(), 5u) << "title, three passes and the interlude ship";
    const auto errors = stage.tw.errors();
    if (child.exitCode() == 0) {
        EXPECT_EQ(loads.back(), kFinishScene);
        // The message is evaluated only when the expectation fails, that is when there is a first
        // error to print.
        EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
        // Stopped where the line leads on to a scene that does not ship yet, and said which.
        const int missing = order.at(loads.size());
        // The refused scene is not among the loads, so it is the next entry of the expected order:
        // after five loads it is the sixth entry, `order[5]`.
        EXPECT_EQ(std::count(shipped.begin(), shipped.end(), missing), 0);
        EXPECT_NE(child.outcome().find("scene " + std::to_string(missing)), std::string::npos)
            << child.outcome();
        EXPECT_NE(log.str().find("autoplay: loop 1 (unfinished): "), std::string::npos)
            << log.str();
        ASSERT_EQ(errors.size(), 1u) << errors.front();
        EXPECT_NE(errors[0].find("scene " + std::to_string(missing) + " has no scene data"),
                  std::string::npos);
    }
}

// Someone else's hands for an asking autoplay: each touch asked for is made `delay` seconds
// later through the pointer path, a drag moved over its seconds; none while `idle`; with
// `holdsOn`, a drag's finger stays where it came down.
struct Hands {
    double delay = 0;
    bool idle = false;
    bool holdsOn = false;
    std::optional<Affordance> doing;
    double start = 0;
    bool down = false;

    void beforeFrame(World& w, const Autoplay& child, double now) {
        if (idle) return;
        if (!doing) {
            if (child.asked() == nullptr) return;
            doing = *child.asked();
            start = now + delay;
        }
        if (now < start) return;
        const Affordance& a = *doing;
        if (a.kind == Affordance::Kind::Press) {
            w.input().push({PointerOp::Down, a.at});
            w.input().push({PointerOp::Up, a.at});
            doing.reset();
            return;
        }
        if (!down) {
            w.input().push({PointerOp::Down, a.at});
            down = true;
            start = now;
            return;
        }
        if (holdsOn) return;
        const float f = static_cast<float>(std::min(1.0, (now - start) / a.dragSeconds));
        const Vec2 p{a.at.x + (a.to.x - a.at.x) * f, a.at.y + (a.to.y - a.at.y) * f};
        w.input().push({PointerOp::Move, p});
        if (f >= 1) {
            w.input().push({PointerOp::Up, p});
            doing.reset();
            down = false;
        }
    }
};

// The assembly station (scene 7) played by an autoplay of `settings` until it ends (at scene
// 8, which does not ship with these tests) or at 120 s; `hands`, given, go before it each frame.
struct AssemblyRun {
    test::GameStage stage{std::vector<int>{0, 7}, std::vector<int>{}};
    std::ostringstream log;
    Autoplay child;

    AssemblyRun(const AutoplaySettings& settings, double shortShare, Hands* hands = nullptr)
        : child(settings, &log) {
        child.addFinder(makeButtonFinder());
        child.addFinder(makeDragFinder(settings.seed, shortShare));
        stage.ads = std::make_unique<SimulatedAdNetworks>(stage.adSettings, AdNetworkOptions{});
        World& w = stage.tw.make();
        stage.ads->install(w);
        w.onSceneLoaded = [&](int index) { child.sceneLoaded(w, index); };
        w.onLoadRefused = [&](int index, const std::string& e) { child.loadRefused(w, index, e); };
        w.launch(7);
        while (!child.done() && w.time() < 120) {
            const double next = w.time() + TestWorld::kDt;
            if (hands != nullptr) hands->beforeFrame(w, child, next);
            child.beforeFrame(w, next);
            w.frame(TestWorld::kDt);
        }
    }
};

// The assembly station played by the autoplay alone: every part dragged onto its place through
// the pointer path at a human pace, each first let go short of it when the share says so, then
// "next", and the stop at scene 8, which does not ship with this test.
TEST(Autoplay, DragsEachPartOntoItsPlaceAndOnADrawnShareLetsGoShortFirst) {
    struct Case {
        double shortShare;
        std::size_t misses;
    } cases[] = {{0, 0}, {1, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shortShare);
        AssemblyRun run({.seed = 3, .loops = 1}, c.shortShare);
        const Autoplay& child = run.child;
        ASSERT_TRUE(child.done()) << run.log.str();
        EXPECT_EQ(child.exitCode(), 1);
        EXPECT_NE(child.outcome().find("scene 8"), std::string::npos) << child.outcome();

        const Trace t(run.stage.tw.trace.events);
        EXPECT_EQ(t.ev("remove").where(test::is("behaviour", "Drag")).strings("name"),
                  (std::vector<std::string>{"part1", "part2", "part3", "part4", "part5"}));
        EXPECT_EQ(t.ev("sound").name("incident").size(), c.misses);
        EXPECT_EQ(t.ev("press").name("next").size(), 1u);
        // Each hold, finger down to finger up, takes a child's moment, not a jump.
        const auto downs = t.ev("input").where(test::is("op", "down")).times();
        const auto ups = t.ev("input").where(test::is("op", "up")).times();
        ASSERT_EQ(downs.size(), ups.size());
        for (std::size_t i = 0; i + 1 < downs.size(); ++i) {  // the last is the press on "next"
            EXPECT_GE(ups[i] - downs[i], 0.25 - 1e-9);
            EXPECT_LE(ups[i] - downs[i], 2.0);
        }
    }
}

// Asking, the autoplay makes no touch of its own: the assembly station is played by the hands
// that answer its asks, as the autoplay alone plays it (each part fitted, each first let go
// short, then "next"), each touch on what was asked for and nothing asked again while a touch
// is awaited; with no hands nothing is touched, and the autoplay gives up on its first ask.
TEST(Autoplay, AskingTouchesNothingItselfAndPlaysOnByTheTouchesItAskedFor) {
    struct Case {
        Hands hands;
        const char* outcome;  // part of it
    } cases[] = {{{.delay = 0}, "scene 8"},
                 {{.delay = 1.2}, "scene 8"},
                 {{.idle = true}, ", and no touch came for 5 s"},
                 {{.holdsOn = true}, ", and the finger did not lift for 5 s"}};
    for (Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.outcome << ", delay " << c.hands.delay);
        AssemblyRun run({.seed = 3, .loops = 1, .stuckSeconds = 5, .asks = true}, 1, &c.hands);
        const Autoplay& child = run.child;
        ASSERT_TRUE(child.done()) << run.log.str();
        EXPECT_EQ(child.exitCode(), 1);
        EXPECT_NE(child.outcome().find(c.outcome), std::string::npos) << child.outcome();

        const Trace t(run.stage.tw.trace.events);
        const Trace asks = t.ev("ask");
        const Trace downs = t.ev("input").where(test::is("op", "down"));
        if (c.hands.idle || c.hands.holdsOn) {
            EXPECT_EQ(asks.size(), 1u);
            EXPECT_EQ(t.ev("input").where(test::is("op", "down")).size(), c.hands.idle ? 0u : 1u);
            EXPECT_NE(child.outcome().find("asked to drag part1 in scene 7"), std::string::npos);
            continue;
        }
        EXPECT_EQ(t.ev("remove").where(test::is("behaviour", "Drag")).strings("name"),
                  (std::vector<std::string>{"part1", "part2", "part3", "part4", "part5"}));
        EXPECT_EQ(t.ev("sound").name("incident").size(), 5u);
        EXPECT_EQ(t.ev("press").name("next").size(), 1u);
        ASSERT_EQ(asks.size(), downs.size());
        EXPECT_EQ(asks.size(), 11u);  // five parts twice each, and "next"
        for (std::size_t i = 0; i < asks.size(); ++i) {
            EXPECT_EQ(downs[i]["object"], asks[i]["name"]) << i;
            EXPECT_EQ(downs[i]["x"], asks[i]["x"]) << i;
            EXPECT_GE(downs[i]["t"].get<double>(), asks[i]["t"].get<double>() + c.hands.delay);
        }
    }
}

}  // namespace
}  // namespace al
