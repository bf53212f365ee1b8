// The wheel station played from the shipped scene data: one visit with its two turns, driven
// by scripted input through the pointer path and read back from the trace. The circuit game
// it leads to is an empty stand-in.
#include "scenes/wheel_station.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/station_kit.hpp"

namespace al {
namespace {

using test::crossed;
using test::on;
using test::ScriptedRun;
using test::TestWorld;
using test::Trace;

// The child's taps, times counted from the load of scene 5. The wheel works from 3.7 s and
// the first pass gives it back 8.3 s after its turn, so the turns at 3.8 and 12.2 s count;
// the tap before the intro has ended, the one during the first pass and the one after the
// second do not. "next" is tried while it spins in (it works from 21.3 s), then pressed
// twice 0.3 s apart.
const std::string kVisit = test::Script()
                               .scene(5)
                               .press(3.65, "onWheel")
                               .press(3.8, "onWheel")
                               .press(6.0, "onWheel")
                               .press(12.2, "onWheel")
                               .press(20.5, "onWheel")
                               .press(20.6, "next")
                               .press(21.5, "next")
                               .press(21.8, "next")
                               .text();
constexpr double kTurns[] = {3.8, 12.2};

// The engine's view of an angle: 0 to 360.
float degrees360(float a) {
    const float r = std::fmod(a, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

// A visit played until scene 15 has loaded and one more second has passed, with the wheel's,
// the belt's and "next"'s state read from the live scene at chosen moments.
struct Visit {
    ScriptedRun run{{0, 5}, {15}};
    std::vector<float> wheelHalfway;   // "onWheel" local z 0.5 s after each turn
    std::vector<float> wheelTurned;    // ... and 1.05 s after it
    std::vector<float> beltAtPassEnd;  // local x of "bottom2" 8.1 s after each turn
    Vec3 nextPlace, nextAngles;        // "next" 9.1 s after the second turn

    Visit() {
        const auto done = test::untilLoaded(15, 1.0, run);
        run.play(kVisit, 5, [this, done](World& w) {
            sample(w);
            return done(w);
        });
    }
    void sample(World& w) {
        const double t = w.time();
        for (double turn : kTurns) {
            if (crossed(t, turn + 0.5))
                wheelHalfway.push_back(degrees360(w.require("onWheel").transform.localEuler.z));
            if (crossed(t, turn + 1.05))
                wheelTurned.push_back(degrees360(w.require("onWheel").transform.localEuler.z));
            if (crossed(t, turn + 8.1))
                beltAtPassEnd.push_back(w.require("bottom2").transform.localPosition.x);
        }
        if (crossed(t, kTurns[1] + 9.1)) {
            nextPlace = w.worldPosition(w.require("next"));
            nextAngles = w.worldEuler(w.require("next"));
        }
    }
    Trace trace() const { return run.trace().inScene(5); }
    std::vector<double> times(std::string_view ev, std::string_view name,
                              const test::TracePred& pred = {}) const {
        return trace().ev(ev).name(name).where(pred).times();
    }
};

// "name alpha" of every tint of the controller's own (not the glows), in order.
std::vector<std::string> tints(const Trace& trace) {
    return trace.withoutGlows().tintSummary();
}

TEST(WheelStation, TwoTurnsEachPrintOneBoardThenNextLeadsToTheCircuitGame) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{5, 15}));

    // Only the two turns in time count.
    const auto turns = v.times("press", "onWheel");
    ASSERT_EQ(turns.size(), 2u);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(turns[k], kTurns[k], 1e-6) << "turn " << k + 1;
    std::vector<bool> wheel;
    const Trace wheelSwitches = v.trace().ev("button").name("onWheel");
    for (std::size_t i = 0; i < wheelSwitches.size(); ++i)
        wheel.push_back(wheelSwitches[i]["on"].get<bool>());
    EXPECT_EQ(wheel, (std::vector<bool>{false, true, false, true, false}));

    // The wheel turns a step of 100 degrees clockwise each time, in one second: to -100 and
    // then to -200 (the engine reports 260 and 160).
    EXPECT_EQ(v.wheelHalfway.size(), 2u);
    EXPECT_EQ(v.wheelTurned.size(), 2u);
    for (std::size_t k = 0; k < v.wheelTurned.size(); ++k) {
        SCOPED_TRACE("turn " + std::to_string(k + 1));
        EXPECT_NEAR(v.wheelHalfway[k], degrees360(-50.0f - 100.0f * static_cast<float>(k)), 0.01);
        EXPECT_NEAR(v.wheelTurned[k], degrees360(-100.0f * static_cast<float>(k + 1)), 0.01);
    }

    // Each pass prints exactly its own board; the hand comes back for the second board only.
    EXPECT_EQ(tints(v.trace()),
              (std::vector<std::string>{"hand 0", "circuits 0", "circuits1 0", "hand 1",  // start
                                        "hand 0", "boards 0", "circuits 1", "hand 1",     // turn 1
                                        "hand 0", "boards1 0", "circuits1 1"}));          // turn 2

    // Eleven bulbs light in order, 0.1 s apart, and all go out together, on each pass.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        const Trace animate = v.trace().ev("animate").between(turns[pass], turns[pass] + 8);
        ASSERT_EQ(animate.size(), 22u);
        for (int k = 0; k < 11; ++k) {
            const std::string bulb = "bulb" + std::to_string(k + 1);
            EXPECT_EQ(animate[k]["name"], bulb);
            EXPECT_EQ(animate[k]["op"], "play");
            EXPECT_NEAR(animate[k]["t"].get<double>() - turns[pass], 0.5 + 0.1 * k, 1e-5) << bulb;
            EXPECT_EQ(animate[11 + k]["name"], bulb);
            EXPECT_EQ(animate[11 + k]["op"], "stop");
            EXPECT_NEAR(animate[11 + k]["t"].get<double>() - turns[pass], 4.6, 1e-5) << bulb;
        }
    }

    // The belt stands one slot on after each pass.
    ASSERT_EQ(v.beltAtPassEnd.size(), 2u);
    EXPECT_FLOAT_EQ(v.beltAtPassEnd[0], 19.2f);
    EXPECT_FLOAT_EQ(v.beltAtPassEnd[1], 28.8f);

    // "next" has slid to world x 3.95 and spun back upright when it starts to work; it was
    // ignored while it moved, and two presses 0.3 s apart load scene 15 once, a second after
    // the first.
    EXPECT_NEAR(v.nextPlace.x, 3.95f, 1e-4);
    EXPECT_NEAR(degrees360(v.nextAngles.z + 0.5f), 0.5f, 1e-3);
    const auto nextOn = v.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    const auto nextPresses = v.times("press", "next");
    ASSERT_EQ(nextPresses.size(), 2u) << "the press while \"next\" spun in must be ignored";
    EXPECT_GT(nextPresses[0], nextOn[0]);
    EXPECT_EQ(v.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(15).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(15)[0] - nextPresses[0], 1.0, 1e-5);
}

// Every timed action of the visit against its offset from the scene start, a turn or the
// press on "next". Each row is the first matching event at or after its base.
TEST(WheelStation, EveryActionOfTheVisitAtItsTime) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    const auto nextPresses = v.times("press", "next");
    ASSERT_FALSE(nextPresses.empty());

    using test::hidden;
    using test::is;
    using test::off;
    using test::plays;
    using test::shown;
    using test::stops;
    using test::tween;
    // A turn of the wheel: to local z `z` at 100 degrees a second.
    const auto wheelTurn = [](double z) -> test::TracePred {
        return [z](const auto& e) {
            return e["kind"] == "rotate" && std::abs(e["z"].template get<double>() - z) < 1e-5 &&
                   e.value("islocal", false) && e.value("speed", 0.0) == 100.0 &&
                   e["easetype"] == "linear";
        };
    };
    const test::TimelineRow rows[] = {
        // The start handler and the shared intro (0.2 s settle).
        {"start", 0, "ad", "", is("call", "RequestBannerAd")},
        {"start", 0, "button", "next", off},
        {"start", 0, "button", "onWheel", off},
        {"start", 0.3, "sound", "railsSound", plays()},
        {"start", 0.3, "tween", "wheel1", tween("rotate", "z", -1500, 3, "linear", true)},
        {"start", 0.3, "tween", "bottom2", tween("move", "x", 9.6, 3, "linear", true)},
        {"start", 3.3, "sound", "railsSound", stops()},
        {"start", 3.5, "sound", "ding", plays()},
        {"start", 3.5, "tint", "hand", shown},
        {"start", 3.7, "button", "onWheel", on},
        // The first turn.
        {"turn1", 0, "sound", "wheelSound", plays()},
        {"turn1", 0, "tween", "onWheel", wheelTurn(-100)},
        {"turn1", 0, "button", "onWheel", off},
        {"turn1", 0, "tint", "hand", hidden},
        {"turn1", 0.5, "sound", "danger", plays()},
        {"turn1", 1.6, "tween", "machine", tween("move", "y", -0.22, 1.5, "linear", true)},
        {"turn1", 3.1, "tint", "boards", hidden},
        {"turn1", 3.1, "tint", "circuits", shown},
        {"turn1", 3.6, "tween", "machine", tween("move", "y", 1.1, 1, "linear", true)},
        {"turn1", 4.6, "sound", "danger", stops()},
        {"turn1", 5.1, "sound", "railsSound", plays()},
        {"turn1", 5.1, "tween", "wheel7", tween("rotate", "z", -1500, 3, "linear", true)},
        {"turn1", 5.1, "tween", "bottom2", tween("move", "x", 19.2, 3, "linear", true)},
        {"turn1", 8.1, "sound", "railsSound", stops()},
        {"turn1", 8.1, "tint", "hand", shown},
        {"turn1", 8.3, "button", "onWheel", on},
        // The second turn: its own step, board and belt target, then the celebration.
        {"turn2", 0, "tween", "onWheel", wheelTurn(-200)},
        {"turn2", 3.1, "tint", "boards1", hidden},
        {"turn2", 3.1, "tint", "circuits1", shown},
        {"turn2", 5.1, "tween", "bottom2", tween("move", "x", 28.8, 3, "linear", true)},
        {"turn2", 8.1, "sound", "railsSound", stops()},
        {"turn2", 8.1, "sound", "welldone", plays()},
        {"turn2", 8.1, "particles", "taskparticles", plays()},
        {"turn2", 8.1, "sound", "swish_ding", plays()},
        {"turn2", 8.1, "tween", "next", tween("move", "x", 3.95, 1, "easeOutBack", false)},
        {"turn2", 8.1, "tween", "next", tween("rotate", "z", -1440, 1, "linear", false)},
        {"turn2", 9.1, "attach", "next", is("behaviour", "LeftArrowEffect")},
        {"turn2", 9.1, "button", "next", on},
        {"next", 0, "sound", "onButton", plays()},
    };
    test::expectTimeline(v.trace(),
                         {{"start", v.run.stage.loadTimes(5).at(0)},
                          {"turn1", kTurns[0]},
                          {"turn2", kTurns[1]},
                          {"next", nextPresses[0]}},
                         rows);

    // The wheel's sound comes with the turn and again with the board swap.
    for (double turn : kTurns)
        EXPECT_EQ(
            test::offsetsMs(v.trace().ev("sound").name("wheelSound").between(turn, turn + 8), turn),
            (std::vector<long>{0, 3100}));

    // Only the intro chimes: the first pass ends without one.
    EXPECT_EQ(v.times("sound", "ding").size(), 1u);
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/wheel_station.jsonl).
TEST(WheelStation, PlaysItsRecordedTimeline) {
    Visit v;
    v.run.expectRecorded("wheel_station");
}

}  // namespace
}  // namespace al
