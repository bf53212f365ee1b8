// The lever press station played from the shipped scene data: one visit with its three pulls,
// by a child who pulls the lever when it lights and taps it while it is dark, read back from
// the trace. What the station promises is stated here; its timeline is held by its recording
// (tests/fixtures/traces/lever_press.jsonl).
#include "scenes/lever_press.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/station_kit.hpp"

namespace al {
namespace {

using test::LiveScript;
using test::on;
using test::Trace;

// Taps the lever before the intro has ended, pulls it each time it lights and taps it again
// a second into each pass; taps "next" as it drops in and the lever once more, then presses
// "next" when it works and again 0.3 s later.
const LiveScript kVisit = LiveScript()
                              .tapWhileDark("onLever")
                              .press("onLever")
                              .tapWhileDark("onLever", 1.0)
                              .press("onLever")
                              .tapWhileDark("onLever", 1.0)
                              .press("onLever")
                              .tapWhileDark("next", 0.3)
                              .tapWhileDark("onLever")
                              .press("next")
                              .press("next", 1, 0.3);
constexpr std::size_t kPullSteps[] = {1, 3, 5};
constexpr std::size_t kNextSteps[] = {8, 9};

// A visit played until scene 4 has loaded and one more second has passed, with the lever's
// and the belt's state read from the live scene as they change.
struct Visit : test::StationVisit {
    std::vector<std::pair<double, float>> leverY;  // (time, local scale y) at each change
    std::vector<float> beltWhenLit;  // local x of "bottom2" as the lever or "next" lights

    Visit() : StationVisit(3, {0, 3}, {4}) {
        const auto done = test::untilLoaded(4, 1.0, run);
        run.play(kVisit, 3, [this, done](World& w) {
            sample(w);
            return done(w);
        });
    }
    void sample(World& w) {
        if (w.currentSceneIndex() != 3) return;
        const float y = w.require("onLever").transform.localScale.y;
        if (leverY.empty() || leverY.back().second != y) leverY.emplace_back(w.time(), y);
        if (aControlLit()) beltWhenLit.push_back(w.require("bottom2").transform.localPosition.x);
    }
};

TEST(LeverPressStation, ThreePullsEachSwapOneSheetThenNextLeadsToBodyPicking) {
    Visit v;
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{3, 4}));

    // The three pulls when it lit count, each in its frame; no tap while it was dark does
    // (before the intro had ended, during each pass, after the third).
    std::vector<double> pulls;
    for (std::size_t step : kPullSteps) pulls.push_back(v.acted(step));
    test::expectTimes(v.times("press", "onLever"), pulls);
    EXPECT_EQ(v.tapsOn("onLever"), 7u) << "every tap landed on the lever, dark or lit";
    EXPECT_EQ(v.tapsOn("next"), 3u);
    EXPECT_EQ(v.switches("onLever"),
              (std::vector<bool>{false, true, false, true, false, true, false}));

    // Each pull swaps exactly its own sheet; the hand leaves with each pull and comes back
    // when the lever works again, but not after the third.
    EXPECT_EQ(v.tints(), (std::vector<std::string>{
                             "hand 0", "molded_sheet 0", "molded_sheet1 0", "molded_sheet2 0",
                             "hand 1",                                                 // start
                             "hand 0", "metal_sheet 0", "molded_sheet 1", "hand 1",    // pull 1
                             "hand 0", "metal_sheet1 0", "molded_sheet1 1", "hand 1",  // pull 2
                             "hand 0", "metal_sheet2 0", "molded_sheet2 1"}));         // pull 3
    EXPECT_EQ(v.times("sound", "ding").size(), 3u) << "no chime after the third pass";

    // The lever is drawn pulled from each pull until it springs back, before it lights again.
    const std::vector<double> lit = v.times("button", "onLever", on);
    ASSERT_EQ(v.leverY.size(), 7u);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("pull " + std::to_string(k + 1));
        EXPECT_NEAR(v.leverY[2 * k + 1].first, pulls[k], 1e-6);
        EXPECT_EQ(v.leverY[2 * k + 1].second, -1.0f);
        EXPECT_EQ(v.leverY[2 * k + 2].second, 1.0f);
        if (k < 2) {
            EXPECT_LT(v.leverY[2 * k + 2].first, lit[k + 1]);
        }
    }

    // The belt moves one slot on in the intro and in each pass, and stands there as the lever
    // (then "next") lights.
    const Trace belt = v.trace().ev("tween").name("bottom2");
    std::vector<float> targets;
    for (std::size_t i = 0; i < belt.size(); ++i) targets.push_back(belt[i]["x"].get<float>());
    const std::vector<float> slots{9.6f, 19.2f, 28.8f, 38.0f};
    EXPECT_EQ(targets, slots);
    EXPECT_EQ(v.beltWhenLit, slots);

    // "next": lit once, after the third pass; the tap while it dropped in is ignored, then
    // two presses 0.3 s apart play the sound twice and load scene 4 once, a second after the
    // first.
    const auto nextOn = v.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    EXPECT_GT(nextOn[0], pulls[2]);
    test::expectTimes(v.times("press", "next"), {v.acted(kNextSteps[0]), v.acted(kNextSteps[1])});
    EXPECT_NEAR(v.acted(kNextSteps[1]) - v.acted(kNextSteps[0]), 0.3, 1e-9);
    EXPECT_EQ(v.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(4).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(4)[0] - v.acted(kNextSteps[0]), 1.0, 1e-5);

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

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/lever_press.jsonl).
TEST(LeverPressStation, PlaysItsRecordedTimeline) {
    Visit v;
    v.run.expectRecorded("lever_press");
}

}  // namespace
}  // namespace al
