// The lever press station played from the shipped scene data: one visit with its three pulls,
// driven by scripted input through the pointer path and read back from the trace.
#include "scenes/lever_press.hpp"

#include <gtest/gtest.h>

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

// The child's taps, times counted from the load of scene 3. The lever works from 3.6 s and a
// pass lasts 7.2 s, so the pulls at 3.7, 11.0 and 18.3 s count; the tap before the intro has
// ended, the one in the middle of the first pass and the one after the third do not. "next"
// is tried while it drops in (it works from 26.3 s), then pressed twice 0.3 s apart.
const std::string kVisit = test::Script()
                               .scene(3)
                               .press(3.55, "onLever")
                               .press(3.7, "onLever")
                               .press(5.0, "onLever")
                               .press(11.0, "onLever")
                               .press(18.3, "onLever")
                               .press(25.8, "onLever")
                               .press(25.9, "next")
                               .press(26.5, "next")
                               .press(26.8, "next")
                               .text();
constexpr double kPulls[] = {3.7, 11.0, 18.3};

// A visit played until scene 4 has loaded and one more second has passed, with the belt's
// and the lever's state read from the live scene at the end of each pass.
struct Visit {
    ScriptedRun run{{0, 3}, {4}};
    std::vector<float> beltAtPassEnd;      // local x of "bottom2" 7.0 s after each pull
    std::vector<float> leverYAfterPull;    // local scale y of "onLever" 0.1 s after each pull
    std::vector<float> leverYAfterSpring;  // ... and 2.5 s after it

    Visit() {
        const auto done = test::untilLoaded(4, 1.0, run);
        run.play(kVisit, 3, [this, done](World& w) {
            sample(w);
            return done(w);
        });
    }
    void sample(World& w) {
        const double t = w.time();
        for (double pull : kPulls) {
            if (crossed(t, pull + 0.1))
                leverYAfterPull.push_back(w.require("onLever").transform.localScale.y);
            if (crossed(t, pull + 2.5))
                leverYAfterSpring.push_back(w.require("onLever").transform.localScale.y);
            if (crossed(t, pull + 7.0))
                beltAtPassEnd.push_back(w.require("bottom2").transform.localPosition.x);
        }
    }
    // True in the one frame that starts at or after `at` (the run steps 1/60 s).
    Trace trace() const { return run.trace().inScene(3); }
    std::vector<double> times(std::string_view ev, std::string_view name,
                              const test::TracePred& pred = {}) const {
        return trace().ev(ev).name(name).where(pred).times();
    }
};

// "name alpha" of every tint of the controller's own (not the glows), in order.
std::vector<std::string> tints(const Trace& trace) {
    return trace.withoutGlows().tintSummary();
}

TEST(LeverPressStation, ThreePullsEachSwapOneSheetThenNextLeadsToBodyPicking) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{3, 4}));

    // Only the three pulls in time count: none before the lever works, none while a pass
    // runs, none after the third.
    const auto pulls = v.times("press", "onLever");
    ASSERT_EQ(pulls.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(pulls[k], kPulls[k], 1e-6) << "pull " << k + 1;
    std::vector<bool> lever;
    const Trace leverSwitches = v.trace().ev("button").name("onLever");
    for (std::size_t i = 0; i < leverSwitches.size(); ++i)
        lever.push_back(leverSwitches[i]["on"].get<bool>());
    EXPECT_EQ(lever, (std::vector<bool>{false, true, false, true, false, true, false}));

    // Each pull swaps exactly its own sheet; the hand leaves with each pull and comes back
    // when the lever works again, but not after the third.
    EXPECT_EQ(
        tints(v.trace()),
        (std::vector<std::string>{
            "hand 0", "molded_sheet 0", "molded_sheet1 0", "molded_sheet2 0", "hand 1",  // start
            "hand 0", "metal_sheet 0", "molded_sheet 1", "hand 1",                       // pull 1
            "hand 0", "metal_sheet1 0", "molded_sheet1 1", "hand 1",                     // pull 2
            "hand 0", "metal_sheet2 0", "molded_sheet2 1"}));                            // pull 3

    // The lever is drawn pulled from the pull until it springs back 2.4 s later.
    EXPECT_EQ(v.leverYAfterPull, (std::vector<float>{-1, -1, -1}));
    EXPECT_EQ(v.leverYAfterSpring, (std::vector<float>{1, 1, 1}));

    // The belt stands one slot on after the intro and after each pass.
    const Trace belt = v.trace().ev("tween").name("bottom2");
    std::vector<double> targets;
    for (std::size_t i = 0; i < belt.size(); ++i) targets.push_back(belt[i]["x"].get<double>());
    ASSERT_EQ(targets.size(), 4u);
    EXPECT_NEAR(targets[0], 9.6, 1e-5);
    EXPECT_NEAR(targets[1], 19.2, 1e-5);
    EXPECT_NEAR(targets[2], 28.8, 1e-5);
    EXPECT_NEAR(targets[3], 38.0, 1e-5);
    ASSERT_EQ(v.beltAtPassEnd.size(), 3u);
    EXPECT_FLOAT_EQ(v.beltAtPassEnd[0], 19.2f);
    EXPECT_FLOAT_EQ(v.beltAtPassEnd[1], 28.8f);
    EXPECT_FLOAT_EQ(v.beltAtPassEnd[2], 38.0f);

    // "next": ignored while it drops in, then two presses 0.3 s apart play the sound twice
    // and load scene 4 once, a second after the first.
    const auto nextOn = v.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    const auto nextPresses = v.times("press", "next");
    ASSERT_EQ(nextPresses.size(), 2u) << "the press while \"next\" dropped in must be ignored";
    EXPECT_GT(nextPresses[0], nextOn[0]);
    EXPECT_EQ(v.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(4).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(4)[0] - nextPresses[0], 1.0, 1e-5);

    // A later visit (the next run through the line) starts again at sheet 1 with all three
    // moulded sheets hidden, whatever this one left.
    World& w = v.run.world();
    w.loadScene(3);
    v.run.stage.tw.frames(1);
    ASSERT_EQ(w.currentSceneIndex(), 3);
    const script2* station = nullptr;
    for (const auto& b : w.require("GameController").behaviours)
        if (station == nullptr) station = dynamic_cast<const script2*>(b.get());
    ASSERT_NE(station, nullptr);
    EXPECT_EQ(station->sheetCount, 1);
    for (const char* sheet : {"molded_sheet", "molded_sheet1", "molded_sheet2"})
        EXPECT_EQ(w.require(sheet).sprite->tint.a, 0) << sheet;
    for (const char* sheet : {"metal_sheet", "metal_sheet1", "metal_sheet2"})
        EXPECT_EQ(w.require(sheet).sprite->tint.a, 1) << sheet;
}

// Every timed action of the visit against its offset from the scene start, a pull or the
// press on "next". Each row is the first matching event at or after its base; every wait is
// a whole number of frames, so the times are exact.
TEST(LeverPressStation, EveryActionOfTheVisitAtItsTime) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    const auto nextPresses = v.times("press", "next");
    ASSERT_FALSE(nextPresses.empty());

    using test::hidden;
    using test::is;
    using test::off;
    using test::plays;
    using test::scaleY;
    using test::shown;
    using test::stops;
    using test::tween;
    const auto gear = [](const char* name) {
        return test::TimelineRow{"pull1", 0.3, "tween", name,
                                 tween("rotate", "z", 1500, 1.5, "linear", true)};
    };
    const test::TimelineRow rows[] = {
        // The start handler and the shared intro.
        {"start", 0, "ad", "", is("call", "RequestBannerAd")},
        {"start", 0, "button", "onLever", off},
        {"start", 0, "button", "next", off},
        {"start", 0.3, "sound", "railsSound", plays()},
        {"start", 0.3, "tween", "wheel1", tween("rotate", "z", -1500, 3, "linear", true)},
        {"start", 0.3, "tween", "bottom2", tween("move", "x", 9.6, 3, "linear", true)},
        {"start", 3.3, "sound", "railsSound", stops()},
        {"start", 3.4, "sound", "ding", plays()},
        {"start", 3.4, "tint", "hand", shown},
        {"start", 3.6, "button", "onLever", on},
        // The first pull.
        {"pull1", 0, "sound", "btnPressSound", plays()},
        {"pull1", 0, "set", "onLever", scaleY(-1)},
        {"pull1", 0, "button", "onLever", off},
        {"pull1", 0, "tint", "hand", hidden},
        {"pull1", 0.3, "sound", "machineSound", plays()},
        gear("gear1"),
        gear("gear2"),
        gear("gear3"),
        {"pull1", 0.3, "tween", "machine", tween("move", "y", -0.22, 1.5, "linear", true)},
        {"pull1", 1.8, "sound", "machineSound", stops()},
        {"pull1", 1.9, "sound", "smashSound", plays()},
        {"pull1", 1.9, "sound", "slipSound", plays()},
        {"pull1", 1.9, "tint", "metal_sheet", hidden},
        {"pull1", 1.9, "tint", "molded_sheet", shown},
        {"pull1", 2.4, "tween", "machine", tween("move", "y", 1.1, 1, "linear", true)},
        {"pull1", 2.4, "set", "onLever", scaleY(1)},
        {"pull1", 3.9, "sound", "railsSound", plays()},
        {"pull1", 3.9, "tween", "wheel7", tween("rotate", "z", -1500, 3, "linear", true)},
        {"pull1", 3.9, "tween", "bottom2", tween("move", "x", 19.2, 3, "linear", true)},
        {"pull1", 6.9, "sound", "railsSound", stops()},
        {"pull1", 7.0, "sound", "ding", plays()},
        {"pull1", 7.0, "tint", "hand", shown},
        {"pull1", 7.2, "button", "onLever", on},
        // The second and third pulls: their own sheets and belt targets.
        {"pull2", 1.9, "tint", "metal_sheet1", hidden},
        {"pull2", 1.9, "tint", "molded_sheet1", shown},
        {"pull2", 3.9, "tween", "bottom2", tween("move", "x", 28.8, 3, "linear", true)},
        {"pull2", 7.0, "sound", "ding", plays()},
        {"pull2", 7.2, "button", "onLever", on},
        {"pull3", 1.9, "tint", "metal_sheet2", hidden},
        {"pull3", 1.9, "tint", "molded_sheet2", shown},
        {"pull3", 3.9, "tween", "bottom2", tween("move", "x", 38.0, 3, "linear", true)},
        {"pull3", 6.9, "sound", "railsSound", stops()},
        // The celebration after the third: "next" drops to world y 1.2 with a bounce.
        {"pull3", 7.0, "sound", "welldone", plays()},
        {"pull3", 7.0, "particles", "taskparticles", plays()},
        {"pull3", 7.0, "sound", "swish_ding", plays()},
        {"pull3", 7.0, "tween", "next", tween("move", "y", 1.2, 1, "easeOutBounce", false)},
        {"pull3", 8.0, "attach", "next", is("behaviour", "LeftArrowEffect")},
        {"pull3", 8.0, "button", "next", on},
        {"next", 0, "sound", "onButton", plays()},
    };
    test::expectTimeline(v.trace(),
                         {{"start", v.run.stage.loadTimes(3).at(0)},
                          {"pull1", kPulls[0]},
                          {"pull2", kPulls[1]},
                          {"pull3", kPulls[2]},
                          {"next", nextPresses[0]}},
                         rows);

    // Sounds and turns that come twice in a pass, as offsets in ms from its pull: the press
    // runs while the head goes down and again while it goes up, the gears turn both times,
    // and the celebration repeats the pull's sound.
    const auto inPass = [&](int pull, std::string_view ev, std::string_view name,
                            const test::TracePred& pred) {
        const double end = pull < 2 ? kPulls[pull + 1] : 1e9;
        return test::offsetsMs(v.trace().ev(ev).name(name).where(pred).between(kPulls[pull], end),
                               kPulls[pull]);
    };
    const std::vector<long> headDownAndUp{300, 2400};
    EXPECT_EQ(inPass(0, "sound", "machineSound", plays()), headDownAndUp);
    EXPECT_EQ(inPass(0, "sound", "machineSound", stops()), (std::vector<long>{1800, 3400}));
    for (const char* g : {"gear1", "gear2", "gear3"})
        EXPECT_EQ(inPass(0, "tween", g, {}), headDownAndUp) << g;
    EXPECT_EQ(inPass(2, "sound", "btnPressSound", plays()), (std::vector<long>{0, 7000}));

    // The third pass plays no chime and does not give the lever back.
    EXPECT_EQ(v.times("sound", "ding").size(), 3u);
    EXPECT_TRUE(v.trace().ev("button").name("onLever").where(on).between(kPulls[2], 1e9).empty());
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/lever_press.jsonl).
TEST(LeverPressStation, PlaysItsRecordedTimeline) {
    Visit v;
    v.run.expectRecorded("lever_press");
}

}  // namespace
}  // namespace al
