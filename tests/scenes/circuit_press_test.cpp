// The circuit press played from the shipped scene data: one visit with its two presses, by a
// child who presses the button when it lights, read back from the trace. The screen press it
// leads to is an empty stand-in. The timeline is held by the recording
// (tests/fixtures/traces/circuit_press.jsonl).
#include "scenes/circuit_press.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scenes/press_visit.hpp"

namespace al {
namespace {

using test::on;
using test::PressVisit;

// A visit (test::kPressVisit) played until scene 11 has loaded and one more second has
// passed.
struct Visit : PressVisit {
    Visit() : PressVisit(10, {0, 10}, {11}) { play(11, 1.0); }
};

TEST(CircuitPress, TwoPressesEachPrintOneBoardThenNextLeadsToTheScreenPress) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{10, 11}));

    // Only the two presses when it lit count, each in its frame; the button is given back
    // once, after the first.
    const std::vector<double> presses = v.presses();
    test::expectTimes(v.times("press", "onPress"), presses);
    EXPECT_EQ(v.tapsOn("onPress"), 5u) << "every tap landed on the button, dark or lit";
    EXPECT_EQ(v.switches("onPress"), (std::vector<bool>{false, true, false, true, false}));

    // Each pass prints exactly its own board; the hand comes back for the second board only.
    EXPECT_EQ(v.tints(),
              (std::vector<std::string>{"hand 0", "circuits 0", "circuits1 0", "hand 1",  // start
                                        "hand 0", "boards 0", "circuits 1", "hand 1",     // press 1
                                        "hand 0", "boards1 0", "circuits1 1"}));          // press 2

    // Six lights, 0.1 s apart, all off together when the head is back up; the press sound
    // stops first and the warning after the lights.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        const double off = test::expectLightsOfPass(v, presses[pass], pass == 0 ? presses[1] : 1e9);
        EXPECT_EQ(v.soundsAndLights(off, off + 0.01),
                  (std::vector<std::string>{"machineSound stop", "light1 stop", "light2 stop",
                                            "light3 stop", "light4 stop", "light5 stop",
                                            "light6 stop", "danger stop"}));
    }

    // The head goes down to -1.8 and back up to -0.6, and the belt stands one slot on, on
    // each pass.
    EXPECT_EQ(v.pressDown, (std::vector<float>{-1.8f, -1.8f}));
    EXPECT_EQ(v.pressUp, (std::vector<float>{-0.6f, -0.6f}));
    EXPECT_EQ(v.beltWhenLit, (std::vector<float>{9.6f, 19.2f, 28.8f}));

    // "next" is nothing until the finish and full size and upright once it has come in;
    // it was ignored while it spun in, and two presses 0.3 s apart load scene 11 once, a
    // second after the first.
    EXPECT_EQ(v.nextAtStart, (Vec3{0, 0, 0}));
    EXPECT_NEAR(v.nextScale.x, 1, 1e-4);
    EXPECT_NEAR(v.nextScale.y, 1, 1e-4);
    EXPECT_NEAR(test::degrees360(v.nextAngles.z + 0.5f), 0.5f, 1e-3);
    const auto nextOn = v.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    EXPECT_GT(nextOn[0], presses[1]);
    EXPECT_EQ(v.tapsOn("next"), 3u);
    test::expectTimes(v.times("press", "next"),
                      {v.acted(test::kNextSteps[0]), v.acted(test::kNextSteps[1])});
    EXPECT_EQ(v.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(11).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(11)[0] - v.acted(test::kNextSteps[0]), 1.0, 1e-5);

    // The second pass ends without the chime and hand of the first, and never gives the
    // button back.
    EXPECT_EQ(v.times("sound", "ding").size(), 3u);
    EXPECT_EQ(v.times("tint", "hand", test::shown).size(), 2u);
    EXPECT_TRUE(v.trace().ev("button").name("onPress").where(on).between(presses[1], 1e9).empty());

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

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/circuit_press.jsonl).
TEST(CircuitPress, PlaysItsRecordedTimeline) {
    Visit v;
    v.run.expectRecorded("circuit_press");
}

}  // namespace
}  // namespace al
