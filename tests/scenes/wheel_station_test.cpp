// The wheel station played from the shipped scene data: one visit with its two turns, by a
// child who turns the wheel when it lights and taps it while it is dark, read back from the
// trace. The circuit game it leads to is an empty stand-in. The timeline is held by the
// recording (tests/fixtures/traces/wheel_station.jsonl).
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
using test::Trace;

// Taps the wheel before the intro has ended, turns it each time it lights and taps it again
// during the first pass; taps "next" as it spins in and the wheel once more, then presses
// "next" when it works and again 0.3 s later.
const test::LiveScript kVisit = test::LiveScript()
                                    .tapWhileDark("onWheel")
                                    .press("onWheel")
                                    .tapWhileDark("onWheel", 2.0)
                                    .press("onWheel")
                                    .tapWhileDark("next", 0.3)
                                    .tapWhileDark("onWheel")
                                    .press("next")
                                    .press("next", 1, 0.3);
constexpr std::size_t kTurnSteps[] = {1, 3};
constexpr std::size_t kNextSteps[] = {6, 7};

// The engine's view of an angle: 0 to 360.
float degrees360(float a) {
    const float r = std::fmod(a, 360.0f);
    return r < 0 ? r + 360.0f : r;
}

// A visit played until scene 15 has loaded and one more second has passed, with the wheel's,
// the belt's and "next"'s state read from the live scene as the turns go and as the controls
// light.
struct Visit : test::StationVisit {
    std::vector<float> wheelHalfway;  // "onWheel" local z half a second into each turn
    std::vector<float> wheelTurned;   // ... and just over a second into it
    std::vector<float> beltWhenLit;   // local x of "bottom2" as the wheel or "next" lights
    Vec3 nextPlace, nextAngles;       // "next" as it lights

    Visit() : StationVisit(5, {0, 5}, {15}) {
        const auto done = test::untilLoaded(15, 1.0, run);
        run.play(kVisit, 5, [this, done](World& w) {
            sample(w);
            return done(w);
        });
    }
    void sample(World& w) {
        if (w.currentSceneIndex() != 5) return;
        const double t = w.time();
        const std::vector<double>& acted = run.live->actedAt();
        for (std::size_t step : kTurnSteps) {
            if (step >= acted.size()) break;
            if (crossed(t, acted[step] + 0.5))
                wheelHalfway.push_back(degrees360(w.require("onWheel").transform.localEuler.z));
            if (crossed(t, acted[step] + 1.05))
                wheelTurned.push_back(degrees360(w.require("onWheel").transform.localEuler.z));
        }
        if (aControlLit()) {
            beltWhenLit.push_back(w.require("bottom2").transform.localPosition.x);
            nextPlace = w.worldPosition(w.require("next"));
            nextAngles = w.worldEuler(w.require("next"));
        }
    }
};

TEST(WheelStation, TwoTurnsEachPrintOneBoardThenNextLeadsToTheCircuitGame) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{5, 15}));

    // Only the two turns when it lit count, each in its frame; no tap while it was dark does.
    const std::vector<double> turns{v.acted(kTurnSteps[0]), v.acted(kTurnSteps[1])};
    test::expectTimes(v.times("press", "onWheel"), turns);
    EXPECT_EQ(v.tapsOn("onWheel"), 5u) << "every tap landed on the wheel, dark or lit";
    EXPECT_EQ(v.switches("onWheel"), (std::vector<bool>{false, true, false, true, false}));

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
    EXPECT_EQ(v.tints(),
              (std::vector<std::string>{"hand 0", "circuits 0", "circuits1 0", "hand 1",  // start
                                        "hand 0", "boards 0", "circuits 1", "hand 1",     // turn 1
                                        "hand 0", "boards1 0", "circuits1 1"}));          // turn 2

    // On each pass eleven bulbs light in order, 0.1 s apart, and all go out together; the
    // wheel's sound comes with the turn and again with the board swap.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        const Trace thisPass = v.trace().between(turns[pass], pass == 0 ? turns[1] : 1e9);
        const Trace animate = thisPass.ev("animate");
        ASSERT_EQ(animate.size(), 22u);
        for (int k = 0; k < 11; ++k) {
            const std::string bulb = "bulb" + std::to_string(k + 1);
            EXPECT_EQ(animate[k]["name"], bulb);
            EXPECT_EQ(animate[k]["op"], "play");
            if (k > 0) {
                EXPECT_NEAR(animate[k]["t"].get<double>() - animate[k - 1]["t"].get<double>(), 0.1,
                            1e-5)
                    << bulb;
            }
            EXPECT_EQ(animate[11 + k]["name"], bulb);
            EXPECT_EQ(animate[11 + k]["op"], "stop");
            EXPECT_EQ(animate[11 + k]["t"], animate[11]["t"]) << bulb;
        }
        const std::vector<double> wheelSounds = thisPass.ev("sound").name("wheelSound").times();
        ASSERT_EQ(wheelSounds.size(), 2u);
        EXPECT_NEAR(wheelSounds[0], turns[pass], 1e-6);
        EXPECT_EQ(thisPass.ev("tint").name(pass == 0 ? "boards" : "boards1").times(),
                  std::vector<double>{wheelSounds[1]});
    }
    EXPECT_EQ(v.times("sound", "ding").size(), 1u) << "only the intro chimes";

    // The belt moves one slot on in the intro and in each pass, and stands there as the wheel
    // (then "next") lights.
    const Trace belt = v.trace().ev("tween").name("bottom2");
    std::vector<float> targets;
    for (std::size_t i = 0; i < belt.size(); ++i) targets.push_back(belt[i]["x"].get<float>());
    const std::vector<float> slots{9.6f, 19.2f, 28.8f};
    EXPECT_EQ(targets, slots);
    EXPECT_EQ(v.beltWhenLit, slots);

    // "next" has slid to world x 3.95 and spun back upright when it starts to work; it was
    // ignored while it moved, and two presses 0.3 s apart load scene 15 once, a second after
    // the first.
    EXPECT_NEAR(v.nextPlace.x, 3.95f, 1e-4);
    EXPECT_NEAR(degrees360(v.nextAngles.z + 0.5f), 0.5f, 1e-3);
    const auto nextOn = v.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    EXPECT_GT(nextOn[0], turns[1]);
    EXPECT_EQ(v.tapsOn("next"), 3u);
    test::expectTimes(v.times("press", "next"), {v.acted(kNextSteps[0]), v.acted(kNextSteps[1])});
    EXPECT_EQ(v.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(15).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(15)[0] - v.acted(kNextSteps[0]), 1.0, 1e-5);
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/wheel_station.jsonl).
TEST(WheelStation, PlaysItsRecordedTimeline) {
    Visit v;
    v.run.expectRecorded("wheel_station");
}

}  // namespace
}  // namespace al
