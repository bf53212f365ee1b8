// The sheet cutting station played from the shipped scene data: a whole three-pass cycle by a
// child who presses the button when it lights and taps it while it is dark, read back from
// the trace. What the station promises is stated here; its timeline is held by its recording
// (tests/fixtures/traces/sheet_cutting.jsonl).
#include "scenes/sheet_cutting.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_manager.hpp"
#include "support/station_kit.hpp"

namespace al {
namespace {

using test::on;
using test::ScriptedRun;
using test::shown;
using test::TestWorld;
using test::Trace;

// Each pass taps the button while it is still dark, presses it when it lights and taps it
// again during the cut; the third taps "next" as it slides in, then presses it when it works
// and again 0.3 s later.
const test::LiveScript kCycle = test::LiveScript()
                                    .tapWhileDark("buttonOn")
                                    .press("buttonOn")
                                    .tapWhileDark("buttonOn", 1.0)
                                    .press("buttonOn")
                                    .tapWhileDark("buttonOn", 2.0)
                                    .press("buttonOn")
                                    .tapWhileDark("next", 0.3)
                                    .press("next")
                                    .press("next", 1, 0.3);
constexpr std::size_t kPressSteps[] = {1, 3, 5};
constexpr std::size_t kNextSteps[] = {7, 8};

struct Cycle {
    ScriptedRun run{{0, 1}, {2}};
    std::vector<int> adCountAtStart;  // adCount right after each start of scene 1
    std::vector<int> sceneCountAtStart;

    // Plays the script until scene 2 has loaded and one more second has passed. Before each
    // load, adCount is set to a value the start handler must clear.
    void play(const test::LiveScript& script = kCycle) {
        run.onLoad = [this](int index) {
            if (index != 1) return;
            RunState& state = runState(run.world());
            adCountAtStart.push_back(state.gameManager.adCount);
            sceneCountAtStart.push_back(state.script1.sceneCount);
            state.gameManager.adCount = 5;
        };
        run.beforeLaunch = [](World& w) { runState(w).gameManager.adCount = 7; };
        run.play(script, 1, test::untilLoaded(2, 1.0, run), 80);
    }
    Trace trace() const { return run.trace(); }
    double acted(std::size_t step) const { return run.live->actedAt().at(step); }
    std::vector<double> times(std::string_view ev, std::string_view name,
                              const test::TracePred& pred = {}) const {
        return trace().ev(ev).name(name).where(pred).times();
    }
};

// The lines scene 1 logs that are plain numbers: the pass counter of each start.
std::vector<std::string> passLogs(const Cycle& c) {
    return c.trace()
        .ev("log")
        .inScene(1)
        .where([](const auto& e) {
            const std::string text = e["text"];
            return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
        })
        .strings("text");
}

TEST(SheetCuttingStation, ThreePassesByReloadingThenNextLeadsToTheInterlude) {
    Cycle c;
    c.play();
    ASSERT_TRUE(c.run.stage.tw.errors().empty()) << c.run.stage.tw.errors().front();
    EXPECT_EQ(c.run.stage.loads(), (std::vector<int>{1, 1, 1, 2}));

    // The start handler logs the pass counter: 0, 1, 2.
    EXPECT_EQ(passLogs(c), (std::vector<std::string>{"0", "1", "2"}));
    EXPECT_EQ(c.sceneCountAtStart, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(c.adCountAtStart, (std::vector<int>{0, 0, 0}));

    // "metal_sheet_2" is hidden on the first pass only.
    std::vector<double> sheet2;
    const Trace sheet2Tints = c.trace().ev("tint").name("metal_sheet_2");
    for (std::size_t i = 0; i < sheet2Tints.size(); ++i)
        sheet2.push_back(sheet2Tints[i]["rgba"][3].get<double>());
    EXPECT_EQ(sheet2, (std::vector<double>{0, 1, 1}));

    // One press per pass, the one when the button lit, each in its frame; no tap while it was
    // dark counts (before it worked, during the cut). Each pass reloads the scene.
    std::vector<double> presses;
    for (std::size_t step : kPressSteps) presses.push_back(c.acted(step));
    test::expectTimes(c.times("press", "buttonOn"), presses);
    EXPECT_EQ(c.times("sound", "btnPressSound").size(), 3u);
    EXPECT_EQ(c.trace()
                  .ev("input")
                  .where(test::is("op", "up"))
                  .where(test::is("object", "buttonOn"))
                  .size(),
              6u)
        << "every tap landed on the button, dark or lit";
    const auto starts = c.run.stage.loadTimes(1);
    ASSERT_EQ(starts.size(), 3u);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        const Trace thisPass = c.trace().between(starts[pass], pass < 2 ? starts[pass + 1] : 1e9);
        EXPECT_EQ(thisPass.ev("button").name("buttonOn").where(on).size(), 1u);
        // The roller flips 24 times as the sheet comes in: down and up again each time.
        EXPECT_EQ(thisPass.ev("set").name("roller").where(test::scaleY(-1)).size(), 24u);
        EXPECT_EQ(thisPass.ev("set").name("roller").where(test::scaleY(1)).size(), 24u);
    }

    // "next" moves and works only after the third pass; the tap while it slid in is
    // ignored, and of the two presses 0.3 s apart the first loads scene 2 once, 1.0 s on.
    EXPECT_GT(c.times("tween", "next").front(), presses[2]) << "\"next\" moved before pass 3";
    const auto nextOn = c.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    EXPECT_GT(nextOn[0], presses[2]);
    EXPECT_EQ(c.times("attach", "next").size(), 1u);
    EXPECT_EQ(
        c.trace().ev("input").where(test::is("op", "up")).where(test::is("object", "next")).size(),
        3u);
    test::expectTimes(c.times("press", "next"), {c.acted(kNextSteps[0]), c.acted(kNextSteps[1])});
    EXPECT_EQ(c.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(c.run.stage.loadTimes(2).size(), 1u);
    EXPECT_NEAR(c.run.stage.loadTimes(2)[0] - c.acted(kNextSteps[0]), 1.0, 1e-5);

    // The cycle is over: a replay (the finish loads scene 1) starts again at pass 1.
    EXPECT_EQ(runState(c.run.world()).script1.sceneCount, 0);
    c.run.stage.world().loadScene(1);
    c.run.stage.tw.frames(1);
    EXPECT_EQ(passLogs(c), (std::vector<std::string>{"0", "1", "2", "0"}));
    std::vector<double> replaySheet2;
    const Trace replayTints = c.trace().ev("tint").name("metal_sheet_2");
    for (std::size_t i = 0; i < replayTints.size(); ++i)
        replaySheet2.push_back(replayTints[i]["rgba"][3].get<double>());
    EXPECT_EQ(replaySheet2.back(), 0.0);
    ASSERT_EQ(c.adCountAtStart.size(), 4u);
    EXPECT_EQ(c.adCountAtStart.back(), 0);
    EXPECT_EQ(c.sceneCountAtStart.back(), 0);
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/sheet_cutting.jsonl).
TEST(SheetCuttingStation, PlaysItsRecordedTimeline) {
    Cycle c;
    c.play();
    c.run.expectRecorded("sheet_cutting");
}

}  // namespace
}  // namespace al
