// The laser cutting station played from the shipped scene data: one visit with its two cuts,
// by a child who presses the button when it lights and taps it while it is dark, read back
// from the trace. The circuit press it leads to is an empty stand-in. The timeline is held by
// the recording (tests/fixtures/traces/laser_cutting.jsonl).
#include "scenes/laser_cutting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/station_kit.hpp"

namespace al {
namespace {

using test::on;
using test::TestWorld;
using test::Trace;

// Taps the button before the intro has ended, presses it each time it lights and taps it
// again during each pass; taps "next" as it slides in and the button once more, then presses
// "next" when it works and again 0.3 s later.
const test::LiveScript kVisit = test::LiveScript()
                                    .tapWhileDark("onPress")
                                    .press("onPress")
                                    .tapWhileDark("onPress", 2.2)
                                    .press("onPress")
                                    .tapWhileDark("onPress", 2.5)
                                    .tapWhileDark("next", 0.3)
                                    .tapWhileDark("onPress")
                                    .press("next")
                                    .press("next", 1, 0.3);
constexpr std::size_t kPressSteps[] = {1, 3};
constexpr std::size_t kNextSteps[] = {7, 8};

struct Place {
    float x, y;
};

// A visit played until scene 10 has loaded and one more second has passed, with the heads',
// the belt's, "next"'s and the count's state read from the live scene as the controls light.
struct Visit : test::StationVisit {
    std::vector<Place> headsWhenLit[2];  // local places of "welder1", "welder2" as a control lights
    std::vector<float> beltWhenLit;      // local x of "bottom2" likewise
    float nextX = 0;                     // world x of "next" when it starts to work
    std::vector<std::pair<double, int>> cutCounts;  // (time, `cutCount`) at each change

    explicit Visit(const test::LiveScript& script = kVisit) : StationVisit(9, {0, 9}, {10}) {
        const auto done = test::untilLoaded(10, 1.0, run);
        run.play(script, 9, [this, done](World& w) {
            sample(w);
            return done(w);
        });
    }
    void sample(World& w) {
        if (w.currentSceneIndex() != 9) return;
        const int count = station(w).cutCount;
        if (cutCounts.empty() || cutCounts.back().second != count)
            cutCounts.emplace_back(w.time(), count);
        if (aControlLit()) {
            for (int k = 0; k < 2; ++k) {
                const Vec3 p = w.require(k == 0 ? "welder1" : "welder2").transform.localPosition;
                headsWhenLit[k].push_back({p.x, p.y});
            }
            beltWhenLit.push_back(w.require("bottom2").transform.localPosition.x);
            nextX = w.worldPosition(w.require("next")).x;
        }
    }
    static const script8& station(World& w) {
        for (const auto& b : w.require("GameController").behaviours)
            if (const auto* s = dynamic_cast<const script8*>(b.get())) return *s;
        throw std::logic_error("scene 9 has no script8");
    }
};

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

    // Only the two presses when it lit count, each in its frame: none before the button
    // works, none while a pass runs, none after the second.
    const std::vector<double> presses{v.acted(kPressSteps[0]), v.acted(kPressSteps[1])};
    test::expectTimes(v.times("press", "onPress"), presses);
    EXPECT_EQ(v.tapsOn("onPress"), 6u) << "every tap landed on the button, dark or lit";
    EXPECT_EQ(v.switches("onPress"), (std::vector<bool>{false, true, false, true, false}));

    // The beams show for each cut only; the hand comes back for the second work piece only.
    EXPECT_EQ(v.tints(),
              (std::vector<std::string>{
                  "hand 0", "hand 1",                                                  // intro
                  "hand 0", "lazer1 1", "lazer2 1", "lazer1 0", "lazer2 0", "hand 1",  // cut 1
                  "hand 0", "lazer1 1", "lazer2 1", "lazer1 0", "lazer2 0"}));         // cut 2
    // Each cut frees its own two pieces.
    EXPECT_EQ(shrunk(v.trace()),
              (std::vector<std::string>{"cut_piece1", "cut_piece2", "cut_piece3", "cut_piece4"}));

    // Six lights come on 0.2 s apart from the press and all go out, in order, when the heads
    // have finished: with the beams, and with the two pieces the cut frees.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        const Trace thisPass = v.trace().between(presses[pass], pass == 0 ? presses[1] : 1e9);
        const Trace animate = thisPass.ev("animate");
        ASSERT_EQ(animate.size(), 12u);
        const double beamsOff = thisPass.ev("tint").name("lazer1").where(test::hidden).first();
        for (int k = 0; k < 6; ++k) {
            const std::string light = "light" + std::to_string(k + 1);
            EXPECT_EQ(animate[k]["name"], light);
            EXPECT_EQ(animate[k]["op"], "play");
            EXPECT_NEAR(animate[k]["t"].get<double>() - presses[pass], 0.2 * k, 1e-5) << light;
            EXPECT_EQ(animate[6 + k]["name"], light);
            EXPECT_EQ(animate[6 + k]["op"], "stop");
            EXPECT_NEAR(animate[6 + k]["t"].get<double>(), beamsOff, 1e-6) << light;
        }
        const std::vector<double> freed = thisPass.ev("set").times();
        ASSERT_EQ(freed.size(), 2u);
        for (double t : freed) EXPECT_NEAR(t, beamsOff, 1e-6);
    }

    // After each cut both heads are back at their outer top corners (as the button, then
    // "next", lights).
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k == 0 ? "welder1" : "welder2");
        ASSERT_EQ(v.headsWhenLit[k].size(), 3u);
        for (std::size_t i = 1; i < 3; ++i) {
            EXPECT_NEAR(v.headsWhenLit[k][i].x, k == 0 ? -3.01f : 3.35f, 1e-5);
            EXPECT_NEAR(v.headsWhenLit[k][i].y, -0.75f, 1e-5);
        }
    }

    // The belt moves one slot on in the intro and in each pass, and stands there as the
    // button (then "next") lights; every advance starts the belt before the rollers.
    EXPECT_EQ(v.beltWhenLit, (std::vector<float>{9.6f, 19.2f, 28.8f}));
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
    EXPECT_GT(nextOn[0], presses[1]);
    EXPECT_EQ(v.tapsOn("next"), 3u);
    test::expectTimes(v.times("press", "next"), {v.acted(kNextSteps[0]), v.acted(kNextSteps[1])});
    EXPECT_EQ(v.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(10).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(10)[0] - v.acted(kNextSteps[0]), 1.0, 1e-5);

    // The count rises as the very last act of each pass: 0.1 s after the button is live
    // again, and together with "next"; only the intro and the first pass chime.
    const std::vector<double> lit = v.times("button", "onPress", on);
    ASSERT_EQ(lit.size(), 2u);
    ASSERT_EQ(v.cutCounts.size(), 3u);
    EXPECT_EQ(v.cutCounts[0].second, 0);
    EXPECT_EQ(v.cutCounts[1].second, 1);
    EXPECT_NEAR(v.cutCounts[1].first, lit[1] + 0.1, 1e-6);
    EXPECT_EQ(v.cutCounts[2].second, 2);
    EXPECT_NEAR(v.cutCounts[2].first, nextOn[0], 1e-6);
    EXPECT_EQ(v.times("sound", "ding").size(), 2u);
}

// The button is live for 0.1 s before the first pass raises the count. A press in that moment
// starts the second pass while the first is still finishing; the pass chooses by the count as
// its heads finish, so it still makes the second cut and the station still ends.
TEST(LaserCuttingStation, APressBeforeTheFirstPassHasCountedStillMakesTheSecondCut) {
    Visit v(test::LiveScript()
                .press("onPress")
                .press("onPress", 1, 2 * test::TestWorld::kDt)
                .press("next"));
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    const auto presses = v.times("press", "onPress");
    ASSERT_EQ(presses.size(), 2u);
    // The second press came before the first pass had raised the count.
    const std::vector<double> counted = v.times("button", "onPress", on);
    ASSERT_EQ(counted.size(), 2u);
    EXPECT_LT(presses[1] - counted[1], 0.1);
    ASSERT_GE(v.cutCounts.size(), 2u);
    EXPECT_GT(v.cutCounts[1].first, presses[1]);

    EXPECT_EQ(shrunk(v.trace()),
              (std::vector<std::string>{"cut_piece1", "cut_piece2", "cut_piece3", "cut_piece4"}));
    ASSERT_EQ(v.beltWhenLit.size(), 3u);
    EXPECT_FLOAT_EQ(v.beltWhenLit[2], 28.8f);
    EXPECT_EQ(v.times("button", "next", on).size(), 1u);
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{9, 10}));
}

// Each head's five moves, 0.7 s apart, trace its own rectangle and end at its outer top corner,
// on both passes; the start handler turns the button off and hides the hand before the
// banner.
TEST(LaserCuttingStation, EachHeadTracesItsRectangleAndTheStartHandlerKeepsItsOrder) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    const std::vector<double> presses{v.acted(kPressSteps[0]), v.acted(kPressSteps[1])};
    struct Corner {
        double x, y;
    };
    const std::vector<Corner> path[2] = {
        {{-3.01, -0.75}, {-3.01, -1.4}, {-1.7, -1.4}, {-1.7, -0.75}, {-3.01, -0.75}},
        {{3.35, -0.75}, {3.35, -1.41}, {2.2, -1.41}, {2.2, -0.75}, {3.35, -0.75}},
    };
    for (int pass = 0; pass < 2; ++pass)
        for (int k = 0; k < 2; ++k) {
            const std::string welder = "welder" + std::to_string(k + 1);
            SCOPED_TRACE(welder + " in pass " + std::to_string(pass + 1));
            const Trace moves = v.trace().ev("tween").name(welder).between(
                presses[pass], pass == 0 ? presses[1] : 1e9);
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
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/laser_cutting.jsonl).
TEST(LaserCuttingStation, PlaysItsRecordedTimeline) {
    Visit v;
    v.run.expectRecorded("laser_cutting");
}

}  // namespace
}  // namespace al
