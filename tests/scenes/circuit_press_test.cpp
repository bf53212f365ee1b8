// The circuit press played from the shipped scene data: one visit with its two presses, driven
// by scripted input through the pointer path and read back from the trace. The screen press
// it leads to is an empty stand-in.
#include "scenes/circuit_press.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/press_visit.hpp"

namespace al {
namespace {

using test::on;
using test::PressVisit;

// The child's taps, times counted from the load of scene 10. The button works from 3.7 s and
// the first pass gives it back 8.0 s after its press, so the presses at 3.8 and 11.9 s count;
// the tap before the intro has ended, the one during the first pass and the one during the
// second do not. "next" is tried while it spins in (it works from 21.1 s), then pressed twice
// 0.3 s apart.
const std::string kVisit = test::Script()
                               .scene(10)
                               .press(3.65, "onPress")
                               .press(3.8, "onPress")
                               .press(6.0, "onPress")
                               .press(11.9, "onPress")
                               .press(19.0, "onPress")
                               .press(20.0, "next")
                               .press(21.3, "next")
                               .press(21.6, "next")
                               .text();
constexpr double kPresses[] = {3.8, 11.9};

// A visit played until scene 11 has loaded and one more second has passed, with the live
// scene read when the head is down and back up, at the end of each pass and when "next"
// starts to work.
struct Visit : PressVisit {
    std::vector<float> pressDown, pressUp;  // local y of "press"
    std::vector<float> beltAtPassEnd;       // local x of "bottom2"
    Vec3 nextAtStart, nextScale, nextAngles;

    Visit() : PressVisit(10, {0, 10}, {11}) { play(kVisit, 11, 1.0, probes()); }
    std::vector<test::Probe> probes() {
        std::vector<test::Probe> out{
            {0.05, [this](World& w) { nextAtStart = w.require("next").transform.localScale; }},
            {kPresses[1] + 9.1,
             [this](World& w) {
                 nextScale = w.require("next").transform.localScale;
                 nextAngles = w.worldEuler(w.require("next"));
             }},
        };
        for (double p : kPresses) {
            out.push_back({p + 2.6, [this](World& w) {
                               pressDown.push_back(w.require("press").transform.localPosition.y);
                           }});
            out.push_back({p + 4.1, [this](World& w) {
                               pressUp.push_back(w.require("press").transform.localPosition.y);
                           }});
            out.push_back({p + 7.6, [this](World& w) {
                               beltAtPassEnd.push_back(
                                   w.require("bottom2").transform.localPosition.x);
                           }});
        }
        return out;
    }
};

TEST(CircuitPress, TwoPressesEachPrintOneBoardThenNextLeadsToTheScreenPress) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{10, 11}));

    // Only the two presses in time count; the button is given back once, after the first.
    const auto presses = v.times("press", "onPress");
    ASSERT_EQ(presses.size(), 2u);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(presses[k], kPresses[k], 1e-6) << "press " << k + 1;
    EXPECT_EQ(v.switches("onPress"), (std::vector<bool>{false, true, false, true, false}));

    // Each pass prints exactly its own board; the hand comes back for the second board only.
    EXPECT_EQ(v.tints(),
              (std::vector<std::string>{"hand 0", "circuits 0", "circuits1 0", "hand 1",  // start
                                        "hand 0", "boards 0", "circuits 1", "hand 1",     // press 1
                                        "hand 0", "boards1 0", "circuits1 1"}));          // press 2

    // Six lights, 0.1 s apart, all off together when the head is back up; the press sound
    // stops first and the warning after the lights.
    for (double p : kPresses) {
        SCOPED_TRACE("press at " + std::to_string(p));
        test::expectLightsOfPass(v, p, 4.1);
        EXPECT_EQ(v.soundsAndLights(p + 4.1, p + 4.15),
                  (std::vector<std::string>{"machineSound stop", "light1 stop", "light2 stop",
                                            "light3 stop", "light4 stop", "light5 stop",
                                            "light6 stop", "danger stop"}));
    }

    // The head goes down to -1.8 and back up to -0.6, and the belt stands one slot on, on
    // each pass.
    EXPECT_EQ(v.pressDown, (std::vector<float>{-1.8f, -1.8f}));
    EXPECT_EQ(v.pressUp, (std::vector<float>{-0.6f, -0.6f}));
    EXPECT_EQ(v.beltAtPassEnd, (std::vector<float>{19.2f, 28.8f}));

    // "next" is nothing until the finish and full size and upright when it starts to work;
    // it was ignored while it spun in, and two presses 0.3 s apart load scene 11 once, a
    // second after the first.
    EXPECT_EQ(v.nextAtStart, (Vec3{0, 0, 0}));
    EXPECT_NEAR(v.nextScale.x, 1, 1e-4);
    EXPECT_NEAR(v.nextScale.y, 1, 1e-4);
    EXPECT_NEAR(test::degrees360(v.nextAngles.z + 0.5f), 0.5f, 1e-3);
    const auto nextOn = v.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    const auto nextPresses = v.times("press", "next");
    ASSERT_EQ(nextPresses.size(), 2u) << "the press while \"next\" spun in must be ignored";
    EXPECT_GT(nextPresses[0], nextOn[0]);
    EXPECT_EQ(v.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(11).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(11)[0] - nextPresses[0], 1.0, 1e-5);

    // A later visit starts again at the first board, with both circuit boards hidden.
    World& w = v.run.world();
    w.loadScene(10);
    v.run.stage.tw.frames(1);
    ASSERT_EQ(w.currentSceneIndex(), 10);
    const script9* station = nullptr;
    for (const auto& b : w.require("GameController").behaviours)
        if (station == nullptr) station = dynamic_cast<const script9*>(b.get());
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->circuitCount, 0);
    for (const char* board : {"circuits", "circuits1"})
        EXPECT_EQ(w.require(board).sprite->tint.a, 0) << board;
}

// Every timed action of the visit against its offset from the scene start, a press or the
// press on "next": the Part's timeline with this station's down and up times (1.5 s, 1 s).
TEST(CircuitPress, EveryActionOfTheVisitAtItsTime) {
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
    const auto scaleTo = [](const char* axis) {
        return tween("scale", axis, 1, 1.5, "linear", false);
    };
    const test::TimelineRow rows[] = {
        // The start handler and the shared intro (0.2 s settle).
        {"start", 0, "button", "next", off},
        {"start", 0, "set", "next", is("what", "localScale")},
        {"start", 0, "button", "onPress", off},
        {"start", 0, "ad", "", is("call", "RequestBannerAd")},
        {"start", 0.3, "sound", "railsSound", plays()},
        {"start", 0.3, "tween", "wheel1", tween("rotate", "z", -1500, 3, "linear", true)},
        {"start", 0.3, "tween", "bottom2", tween("move", "x", 9.6, 3, "linear", true)},
        {"start", 3.3, "sound", "railsSound", stops()},
        {"start", 3.5, "sound", "ding", plays()},
        {"start", 3.5, "tint", "hand", shown},
        {"start", 3.7, "button", "onPress", on},
        // The first press.
        {"press1", 0, "sound", "btnPressSound", plays()},
        {"press1", 0, "button", "onPress", off},
        {"press1", 0, "tint", "hand", hidden},
        {"press1", 0.5, "sound", "danger", plays()},
        {"press1", 1.1, "sound", "machineSound", plays()},
        {"press1", 1.1, "tween", "press", tween("move", "y", -1.8, 1.5, "linear", true)},
        {"press1", 2.6, "sound", "wheelSound", plays()},
        {"press1", 2.6, "tint", "boards", hidden},
        {"press1", 2.6, "tint", "circuits", shown},
        {"press1", 3.1, "tween", "press", tween("move", "y", -0.6, 1, "linear", true)},
        {"press1", 4.1, "sound", "machineSound", stops()},
        {"press1", 4.1, "sound", "danger", stops()},
        {"press1", 4.6, "sound", "railsSound", plays()},
        {"press1", 4.6, "tween", "wheel7", tween("rotate", "z", -1500, 3, "linear", true)},
        {"press1", 4.6, "tween", "bottom2", tween("move", "x", 19.2, 3, "linear", true)},
        {"press1", 7.6, "sound", "railsSound", stops()},
        {"press1", 7.8, "sound", "ding", plays()},
        {"press1", 7.8, "tint", "hand", shown},
        {"press1", 8.0, "button", "onPress", on},
        // The second press: its own board and belt target, then the spin-in finish.
        {"press2", 2.6, "tint", "boards1", hidden},
        {"press2", 2.6, "tint", "circuits1", shown},
        {"press2", 4.6, "tween", "bottom2", tween("move", "x", 28.8, 3, "linear", true)},
        {"press2", 7.6, "sound", "railsSound", stops()},
        {"press2", 7.6, "sound", "welldone", plays()},
        {"press2", 7.6, "particles", "taskparticles", plays()},
        {"press2", 7.6, "tween", "next", tween("rotate", "z", -1800, 1.5, "linear", false)},
        {"press2", 7.6, "tween", "next", scaleTo("x")},
        {"press2", 7.6, "tween", "next", scaleTo("y")},
        {"press2", 9.1, "sound", "ding", plays()},
        {"press2", 9.1, "attach", "next", is("behaviour", "ScaleBtnEffect")},
        {"press2", 9.2, "button", "next", on},
        {"next", 0, "sound", "onButton", plays()},
    };
    test::expectTimeline(v.trace(),
                         {{"start", v.run.stage.loadTimes(10).at(0)},
                          {"press1", kPresses[0]},
                          {"press2", kPresses[1]},
                          {"next", nextPresses[0]}},
                         rows);

    // The finish repeats the press's sound; the second pass ends without the chime and hand
    // of the first, and never gives the button back.
    EXPECT_EQ(test::offsetsMs(v.trace().ev("sound").name("btnPressSound").between(kPresses[1], 1e9),
                              kPresses[1]),
              (std::vector<long>{0, 7600}));
    EXPECT_EQ(v.times("sound", "ding").size(), 3u);
    EXPECT_EQ(v.times("tint", "hand", shown).size(), 2u);
    EXPECT_TRUE(v.trace().ev("button").name("onPress").where(on).between(kPresses[1], 1e9).empty());
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/circuit_press.jsonl).
TEST(CircuitPress, PlaysItsRecordedTimeline) {
    Visit v;
    v.run.expectRecorded("circuit_press");
}

}  // namespace
}  // namespace al
