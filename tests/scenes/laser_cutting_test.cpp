// The laser cutting station played from the shipped scene data: one visit with its two cuts,
// driven by scripted input through the pointer path and read back from the trace. The circuit
// press it leads to is an empty stand-in.
#include "scenes/laser_cutting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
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

// The child's taps, times counted from the load of scene 9. The button works from 3.7 s and
// the first pass gives it back 8.6 s after its press, so the presses at 3.8 and 12.5 s count;
// the tap before the intro has ended and those during either pass do not. "next" and the
// button are tried while "next" slides in (it works from 21.5 s), then "next" is pressed
// twice 0.3 s apart.
const std::string kVisit = test::Script()
                               .scene(9)
                               .press(3.6, "onPress")
                               .press(3.8, "onPress")
                               .press(6.0, "onPress")
                               .press(12.5, "onPress")
                               .press(15.0, "onPress")
                               .press(21.0, "next")
                               .press(21.2, "onPress")
                               .press(21.8, "next")
                               .press(22.1, "next")
                               .text();
constexpr double kPresses[] = {3.8, 12.5};

struct Place {
    float x, y;
};

// A visit played until scene 10 has loaded and one more second has passed, with the heads',
// the belt's and "next"'s state read from the live scene at chosen moments.
struct Visit {
    ScriptedRun run{{0, 9}, {10}};
    std::vector<Place> headsAtCutEnd[2];  // local places of "welder1", "welder2" 5.0 s on
    std::vector<float> beltAtPassEnd;     // local x of "bottom2" 8.3 s after each press
    float nextX = 0;                      // world x of "next" when it starts to work
    // `cutCount` just before each pass's heads finish, in the 0.1 s the button is live before
    // the first pass counts, after it has counted, and when "next" works.
    std::vector<int> cutCounts;

    explicit Visit(const std::string& script = kVisit,
                   std::vector<double> presses = {kPresses[0], kPresses[1]}) {
        const auto done = test::untilLoaded(10, 1.0, run);
        run.play(script, 9, [this, done, presses](World& w) {
            sample(w, presses);
            return done(w);
        });
    }
    void sample(World& w, const std::vector<double>& presses) {
        const double t = w.time();
        for (double press : presses) {
            if (crossed(t, press + 5.0))
                for (int k = 0; k < 2; ++k) {
                    const Vec3 p =
                        w.require(k == 0 ? "welder1" : "welder2").transform.localPosition;
                    headsAtCutEnd[k].push_back({p.x, p.y});
                }
            if (crossed(t, press + 8.3))
                beltAtPassEnd.push_back(w.require("bottom2").transform.localPosition.x);
        }
        const double first = presses.front(), last = presses.back();
        for (double at : {first + 4.8, first + 8.65, first + 8.75, last + 4.8})
            if (crossed(t, at)) cutCounts.push_back(station(w).cutCount);
        if (crossed(t, last + 9.0)) {
            nextX = w.worldPosition(w.require("next")).x;
            cutCounts.push_back(station(w).cutCount);
        }
    }
    static const script8& station(World& w) {
        for (const auto& b : w.require("GameController").behaviours)
            if (const auto* s = dynamic_cast<const script8*>(b.get())) return *s;
        throw std::logic_error("scene 9 has no script8");
    }
    // True in the one frame that starts at or after `at` (the run steps 1/60 s).
    Trace trace() const { return run.trace().inScene(9); }
    std::vector<double> times(std::string_view ev, std::string_view name,
                              const test::TracePred& pred = {}) const {
        return trace().ev(ev).name(name).where(pred).times();
    }
};

// "name alpha" of every tint of the controller's own (not the glows), in order.
std::vector<std::string> tints(const Trace& trace) {
    return trace.withoutGlows().tintSummary();
}

// The names of the pieces set to local scale (0.95, 0.95, 0), in order.
std::vector<std::string> shrunk(const Trace& trace) {
    std::vector<std::string> out;
    const Trace s = trace.ev("set").where(test::is("what", "localScale"));
    for (std::size_t i = 0; i < s.size(); ++i) {
        EXPECT_EQ(s[i]["value"], (std::vector<float>{0.95f, 0.95f, 0})) << s[i]["name"];
        out.push_back(s[i]["name"].get<std::string>());
    }
    return out;
}

TEST(LaserCuttingStation, TwoPressesCutTwoPiecesEachThenNextLeadsToTheCircuitPress) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{9, 10}));

    // Only the two presses in time count: none before the button works, none while a pass
    // runs, none after the second.
    const auto presses = v.times("press", "onPress");
    ASSERT_EQ(presses.size(), 2u);
    for (int k = 0; k < 2; ++k) EXPECT_NEAR(presses[k], kPresses[k], 1e-6) << "press " << k + 1;
    std::vector<bool> switches;
    const Trace button = v.trace().ev("button").name("onPress");
    for (std::size_t i = 0; i < button.size(); ++i) switches.push_back(button[i]["on"].get<bool>());
    EXPECT_EQ(switches, (std::vector<bool>{false, true, false, true, false}));

    // The beams show for each cut only; the hand comes back for the second work piece only.
    EXPECT_EQ(tints(v.trace()),
              (std::vector<std::string>{
                  "hand 0", "hand 1",                                                  // intro
                  "hand 0", "lazer1 1", "lazer2 1", "lazer1 0", "lazer2 0", "hand 1",  // cut 1
                  "hand 0", "lazer1 1", "lazer2 1", "lazer1 0", "lazer2 0"}));         // cut 2
    // Each cut frees its own two pieces.
    EXPECT_EQ(shrunk(v.trace()),
              (std::vector<std::string>{"cut_piece1", "cut_piece2", "cut_piece3", "cut_piece4"}));
    for (double press : kPresses)
        EXPECT_EQ(test::offsetsMs(v.trace().ev("set").between(press, press + 8), press),
                  (std::vector<long>{4900, 4900}));

    // Six lights come on 0.2 s apart and all go out, in order, when the heads have finished.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        const Trace animate = v.trace().ev("animate").between(presses[pass], presses[pass] + 8);
        ASSERT_EQ(animate.size(), 12u);
        for (int k = 0; k < 6; ++k) {
            const std::string light = "light" + std::to_string(k + 1);
            EXPECT_EQ(animate[k]["name"], light);
            EXPECT_EQ(animate[k]["op"], "play");
            EXPECT_NEAR(animate[k]["t"].get<double>() - presses[pass], 0.2 * k, 1e-5) << light;
            EXPECT_EQ(animate[6 + k]["name"], light);
            EXPECT_EQ(animate[6 + k]["op"], "stop");
            EXPECT_NEAR(animate[6 + k]["t"].get<double>() - presses[pass], 4.9, 1e-5) << light;
        }
    }

    // After each cut both heads are back at their outer top corners.
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "welder1" : "welder2");
        ASSERT_EQ(v.headsAtCutEnd[k].size(), 2u);
        for (const Place& p : v.headsAtCutEnd[k]) {
            EXPECT_NEAR(p.x, k == 0 ? -3.01f : 3.35f, 1e-5);
            EXPECT_NEAR(p.y, -0.75f, 1e-5);
        }
    }

    // The belt stands one slot on after each pass; every advance starts the belt before the
    // rollers.
    ASSERT_EQ(v.beltAtPassEnd.size(), 2u);
    EXPECT_FLOAT_EQ(v.beltAtPassEnd[0], 19.2f);
    EXPECT_FLOAT_EQ(v.beltAtPassEnd[1], 28.8f);
    const Trace moves = v.trace().ev("tween").where([](const auto& e) {
        const std::string n = e["name"];
        return n == "bottom2" || n.starts_with("wheel");
    });
    ASSERT_EQ(moves.size(), 3u * 8u);
    for (std::size_t a = 0; a < 3; ++a) EXPECT_EQ(moves[8 * a]["name"], "bottom2") << a;

    // "next" has slid to world x 3.95 when it starts to work; the presses while it moved were
    // ignored, and two presses 0.3 s apart load scene 10 once, a second after the first.
    EXPECT_NEAR(v.nextX, 3.95f, 1e-4);
    const auto nextOn = v.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    const auto nextPresses = v.times("press", "next");
    ASSERT_EQ(nextPresses.size(), 2u) << "the press while \"next\" slid in must be ignored";
    EXPECT_GT(nextPresses[0], nextOn[0]);
    EXPECT_EQ(v.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(10).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(10)[0] - nextPresses[0], 1.0, 1e-5);
}

// The button is live for 0.1 s before the first pass raises the count. A press in that moment
// starts the second pass while the first is still finishing; the pass chooses by the count as
// its heads finish, so it still makes the second cut and the station still ends.
TEST(LaserCuttingStation, APressBeforeTheFirstPassHasCountedStillMakesTheSecondCut) {
    constexpr double kEarly = 3.8 + 8.6 + 2 * TestWorld::kDt;
    const std::string script = test::Script()
                                   .scene(9)
                                   .press(3.8, "onPress")
                                   .press(kEarly, "onPress")
                                   .press(kEarly + 10.0, "next")
                                   .text();
    Visit v(script, {3.8, kEarly});
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    const auto presses = v.times("press", "onPress");
    ASSERT_EQ(presses.size(), 2u);
    // The second press came before the first pass had raised the count.
    const std::vector<double> counted = v.times("button", "onPress", on);
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_LT(presses[1] - counted[1], 0.1);

    EXPECT_EQ(shrunk(v.trace()),
              (std::vector<std::string>{"cut_piece1", "cut_piece2", "cut_piece3", "cut_piece4"}));
    ASSERT_EQ(v.beltAtPassEnd.size(), 2u);
    EXPECT_FLOAT_EQ(v.beltAtPassEnd[1], 28.8f);
    EXPECT_EQ(v.times("button", "next", on).size(), 1u);
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{9, 10}));
}

// Every timed action of the visit against its offset from the scene start, a press or the
// press on "next". Each row is the first matching event at or after its base.
TEST(LaserCuttingStation, EveryActionOfTheVisitAtItsTime) {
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
    const test::TimelineRow rows[] = {
        // The start handler and the shared intro (0.2 s settle).
        {"start", 0, "button", "onPress", off},
        {"start", 0, "tint", "hand", hidden},
        {"start", 0, "ad", "", is("call", "RequestBannerAd")},
        {"start", 0.3, "sound", "railsSound", plays()},
        {"start", 0.3, "tween", "bottom2", tween("move", "x", 9.6, 3, "linear", true)},
        {"start", 0.3, "tween", "wheel1", tween("rotate", "z", -1500, 3, "linear", true)},
        {"start", 3.3, "sound", "railsSound", stops()},
        {"start", 3.5, "sound", "ding", plays()},
        {"start", 3.5, "tint", "hand", shown},
        {"start", 3.7, "button", "onPress", on},
        // The first press: warning, lights, beams, sparks, the heads' rectangles.
        {"cut1", 0, "sound", "btnPressSound", plays()},
        {"cut1", 0, "button", "onPress", off},
        {"cut1", 0, "tint", "hand", hidden},
        {"cut1", 0, "sound", "danger", plays()},
        {"cut1", 1.2, "tint", "lazer1", shown},
        {"cut1", 1.2, "tint", "lazer2", shown},
        {"cut1", 1.3, "particles", "welding_particles1", plays()},
        {"cut1", 1.3, "particles", "welding_particles2", plays()},
        {"cut1", 1.3, "sound", "cuttingSound", plays()},
        {"cut1", 4.9, "tint", "lazer1", hidden},
        {"cut1", 4.9, "tint", "lazer2", hidden},
        {"cut1", 4.9, "sound", "cuttingSound", stops()},
        {"cut1", 4.9, "particles", "welding_particles1", stops()},
        {"cut1", 4.9, "particles", "welding_particles2", stops()},
        {"cut1", 4.9, "sound", "danger", stops()},
        {"cut1", 4.9, "sound", "wheelSound", plays()},
        {"cut1", 4.9, "set", "cut_piece1", is("what", "localScale")},
        {"cut1", 4.9, "set", "cut_piece2", is("what", "localScale")},
        {"cut1", 5.2, "sound", "railsSound", plays()},
        {"cut1", 5.2, "tween", "bottom2", tween("move", "x", 19.2, 3, "linear", true)},
        {"cut1", 5.2, "tween", "wheel7", tween("rotate", "z", -1500, 3, "linear", true)},
        {"cut1", 8.2, "sound", "railsSound", stops()},
        {"cut1", 8.4, "sound", "ding", plays()},
        {"cut1", 8.4, "tint", "hand", shown},
        {"cut1", 8.6, "button", "onPress", on},
        // The second press: the same cut on the next work piece, then the celebration.
        {"cut2", 0, "sound", "danger", plays()},
        {"cut2", 1.2, "tint", "lazer1", shown},
        {"cut2", 4.9, "tint", "lazer2", hidden},
        {"cut2", 4.9, "set", "cut_piece3", is("what", "localScale")},
        {"cut2", 4.9, "set", "cut_piece4", is("what", "localScale")},
        {"cut2", 5.2, "tween", "bottom2", tween("move", "x", 28.8, 3, "linear", true)},
        {"cut2", 8.2, "sound", "railsSound", stops()},
        {"cut2", 8.2, "sound", "welldone", plays()},
        {"cut2", 8.2, "particles", "taskparticles", plays()},
        {"cut2", 8.2, "sound", "swish_ding", plays()},
        {"cut2", 8.2, "tween", "next", tween("move", "x", 3.95, 0.8, "easeOutBack", false)},
        {"cut2", 9.0, "attach", "next", is("behaviour", "LeftArrowEffect")},
        {"cut2", 9.0, "button", "next", on},
        {"next", 0, "sound", "onButton", plays()},
    };
    test::expectTimeline(v.trace(),
                         {{"start", v.run.stage.loadTimes(9).at(0)},
                          {"cut1", kPresses[0]},
                          {"cut2", kPresses[1]},
                          {"next", nextPresses[0]}},
                         rows);

    // Each head's five moves, 0.7 s apart from 1.4 s on, trace its own rectangle and end at
    // its outer top corner: the table of the heads' path, on both passes.
    struct Corner {
        double x, y;
    };
    const std::vector<Corner> path[2] = {
        {{-3.01, -0.75}, {-3.01, -1.4}, {-1.7, -1.4}, {-1.7, -0.75}, {-3.01, -0.75}},
        {{3.35, -0.75}, {3.35, -1.41}, {2.2, -1.41}, {2.2, -0.75}, {3.35, -0.75}},
    };
    for (double press : kPresses)
        for (int k = 0; k < 2; ++k) {
            const std::string welder = "welder" + std::to_string(k + 1);
            SCOPED_TRACE(welder + " after the press at " + std::to_string(press));
            const Trace moves = v.trace().ev("tween").name(welder).between(press, press + 8);
            EXPECT_EQ(test::offsetsMs(moves, press),
                      (std::vector<long>{1400, 2100, 2800, 3500, 4200}));
            ASSERT_EQ(moves.size(), path[k].size());
            for (std::size_t i = 0; i < moves.size(); ++i) {
                EXPECT_EQ(moves[i]["kind"], "move") << i;
                EXPECT_NEAR(moves[i]["x"].get<double>(), path[k][i].x, 1e-5) << i;
                EXPECT_NEAR(moves[i]["y"].get<double>(), path[k][i].y, 1e-5) << i;
                EXPECT_EQ(moves[i]["islocal"], true) << i;
                EXPECT_NEAR(moves[i]["time"].get<double>(), 0.7, 1e-6) << i;
                EXPECT_EQ(moves[i]["easetype"], "linear") << i;
            }
        }

    // The start handler's own order: button off, hand hidden, intro, banner last.
    const double start = v.run.stage.loadTimes(9).at(0);
    const Trace opening = v.trace().between(start, start + 1e-3).where([](const auto& e) {
        return (e["ev"] == "button" && e["name"] == "onPress") ||
               (e["ev"] == "tint" && e["name"] == "hand") ||
               (e["ev"] == "ad" && e.value("call", "") == "RequestBannerAd");
    });
    ASSERT_EQ(opening.size(), 3u);
    EXPECT_EQ(opening[0]["ev"], "button");
    EXPECT_EQ(opening[1]["ev"], "tint");
    EXPECT_EQ(opening[2]["ev"], "ad");

    // Only the intro and the first pass chime; the second pass ends in the celebration.
    EXPECT_EQ(v.times("sound", "ding").size(), 2u);
    // The count rises as the very last act of each pass: 0.1 s after the button is live
    // again, and together with "next".
    EXPECT_EQ(v.cutCounts, (std::vector<int>{0, 0, 1, 1, 2}));
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/laser_cutting.jsonl).
TEST(LaserCuttingStation, PlaysItsRecordedTimeline) {
    Visit v;
    v.run.expectRecorded("laser_cutting");
}

}  // namespace
}  // namespace al
