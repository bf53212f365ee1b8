// The sheet cutting station played from the shipped scene data: a whole three-pass cycle
// driven by scripted input through the pointer path, read back from the trace.
#include "scenes/sheet_cutting.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_manager.hpp"
#include "support/station_kit.hpp"

namespace al {
namespace {

using test::on;
using test::ScriptedRun;
using test::shown;
using test::TestWorld;
using test::Trace;

// The child's taps, times counted from each load of scene 1. Each pass tries the button just
// before it works (3.7 s) and once more after the press; the third pass tries "next" while it
// slides in, then presses it twice 0.3 s apart.
const std::string kCycle = test::Script()
                               .scene(1)
                               .press(3.65, "buttonOn")
                               .press(3.75, "buttonOn")
                               .press(5.0, "buttonOn")
                               .scene(1)
                               .press(3.75, "buttonOn")
                               .press(6.0, "buttonOn")
                               .scene(1)
                               .press(3.75, "buttonOn")
                               .press(15.5, "next")
                               .press(16.3, "next")
                               .press(16.6, "next")
                               .text();

struct Cycle {
    ScriptedRun run{{0, 1}, {2}};
    std::vector<int> adCountAtStart;  // adCount right after each start of scene 1
    std::vector<int> sceneCountAtStart;

    // Plays the script until scene 2 has loaded and one more second has passed. Before each
    // load, adCount is set to a value the start handler must clear.
    void play(const std::string& script = kCycle) {
        run.onLoad = [this](int index) {
            if (index != 1) return;
            RunState& state = run.world().run();
            adCountAtStart.push_back(state.gameManager.adCount);
            sceneCountAtStart.push_back(state.script1.sceneCount);
            state.gameManager.adCount = 5;
        };
        run.beforeLaunch = [](World& w) { w.run().gameManager.adCount = 7; };
        run.play(script, 1, test::untilLoaded(2, 1.0, run), 80);
    }
    Trace trace() const { return run.trace(); }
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

    // One press per pass, none before 3.7 s; each of passes 1 and 2 reloads 11.4 s later.
    const auto starts = c.run.stage.loadTimes(1);
    const auto presses = c.times("press", "buttonOn");
    ASSERT_EQ(starts.size(), 3u);
    ASSERT_EQ(presses.size(), 3u);
    EXPECT_EQ(c.times("sound", "btnPressSound").size(), 3u);
    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE("pass " + std::to_string(pass + 1));
        EXPECT_NEAR(presses[pass] - starts[pass], 3.75, TestWorld::kDt);
        EXPECT_NEAR(c.times("button", "buttonOn", on)[pass] - starts[pass], 3.7, 1e-5);
        if (pass < 2) {
            EXPECT_NEAR(starts[pass + 1] - presses[pass], 11.4, 1e-5);
        }
    }

    // "next" moves and works only after the third pass: it slides in at 11.4 s after the
    // press, works from 12.2 s, and the first press that counts loads scene 2 once, 1.0 s on.
    const auto slides = c.times("tween", "next", [](const auto& e) { return e["kind"] == "move"; });
    ASSERT_GE(slides.size(), 1u);
    EXPECT_NEAR(slides[0] - presses[2], 11.4, 1e-5);
    EXPECT_EQ(c.times("tween", "next").front(), slides[0]) << "\"next\" moved before pass 3";
    const auto nextOn = c.times("button", "next", on);
    ASSERT_EQ(nextOn.size(), 1u);
    EXPECT_NEAR(nextOn[0] - presses[2], 12.2, 1e-5);
    EXPECT_EQ(c.times("attach", "next").size(), 1u);
    const auto nextPresses = c.times("press", "next");
    ASSERT_EQ(nextPresses.size(), 2u) << "the press while \"next\" slid in must be ignored";
    EXPECT_GT(nextPresses[0], nextOn[0]);
    EXPECT_EQ(c.times("sound", "onButton").size(), 2u);
    ASSERT_EQ(c.run.stage.loadTimes(2).size(), 1u);
    EXPECT_NEAR(c.run.stage.loadTimes(2)[0] - nextPresses[0], 1.0, 1e-5);

    // The cycle is over: a replay (the finish loads scene 1) starts again at pass 1.
    EXPECT_EQ(c.run.world().run().script1.sceneCount, 0);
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

// Every timed action of a pass, against its offset from the scene start, the press on
// "buttonOn" or the press on "next". Each row is the first matching event at or after its
// base; every wait is a whole number of frames, so the times are exact.
TEST(SheetCuttingStation, EveryActionOfAPassAtItsTime) {
    Cycle c;
    c.play();
    ASSERT_TRUE(c.run.stage.tw.errors().empty()) << c.run.stage.tw.errors().front();
    const auto starts = c.run.stage.loadTimes(1);
    const auto presses = c.times("press", "buttonOn");
    const auto nextPresses = c.times("press", "next");
    ASSERT_EQ(presses.size(), 3u);
    ASSERT_FALSE(nextPresses.empty());

    using test::hidden;
    using test::is;
    using test::plays;
    using test::scaleY;
    using test::stops;
    using test::tween;
    const test::TimelineRow rows[] = {
        // The feed, from the start of pass 1.
        {"start1", 1.0, "sound", "machineSound", plays()},
        {"start1", 1.0, "tween", "metal_sheet", tween("move", "y", 1, 3, "linear", true)},
        {"start1", 1.0, "set", "roller", scaleY(-1)},
        {"start1", 1.05, "set", "roller", scaleY(1)},
        {"start1", 3.4, "sound", "machineSound", stops()},
        {"start1", 3.4, "tint", "hand", shown},
        {"start1", 3.7, "button", "buttonOn", on},
        // The glow behind the button: from the frame after it works to the press.
        {"start1", 3.7 + TestWorld::kDt, "tint", "buttonOn_glow", shown},
        {"press1", 0, "tint", "buttonOn_glow", hidden},
        // The cut, from the press.
        {"press1", 0, "sound", "btnPressSound", plays()},
        {"press1", 0, "button", "buttonOn", is("on", false)},
        {"press1", 0, "destroy", "hand", {}},
        {"press1", 0.3, "tween", "cutter", tween("move", "x", -2.5, 1.5, "linear", true)},
        {"press1", 0.3, "tween", "cutter", tween("move", "y", -0.06, 1.5, "linear", true)},
        {"press1", 1.8, "sound", "cuttingSound", plays()},
        {"press1", 1.8, "particles", "welding_particles1", plays()},
        {"press1", 1.8, "tween", "blade", tween("rotate", "z", -15000, 4, "linear", true)},
        {"press1", 1.8, "tween", "cutter", tween("move", "x", 3, 4, "linear", true)},
        {"press1", 5.8, "particles", "welding_particles1", stops()},
        {"press1", 5.8, "sound", "cuttingSound", stops()},
        {"press1", 5.8, "tween", "blade", is("kind", "stop")},
        {"press1", 5.8, "tint", "metal_sheet_1", hidden},
        {"press1", 5.9, "sound", "swish", plays()},
        {"press1", 5.9, "tint", "cutout", shown},
        {"press1", 5.9, "tween", "cutter", tween("move", "x", -7, 2, "easeInOutElastic", true)},
        {"press1", 7.9, "sound", "railsSound", plays()},
        {"press1", 7.9, "tween", "wheel7", tween("rotate", "z", -1500, 3, "linear", true)},
        {"press1", 7.9, "tween", "bottom2", tween("move", "x", 9.6, 3, "linear", true)},
        {"press1", 10.9, "sound", "railsSound", stops()},
        // The celebration after the third pass.
        {"press3", 11.4, "sound", "welldone", plays()},
        {"press3", 11.4, "particles", "taskparticles", plays()},
        {"press3", 11.4, "sound", "swish_ding", plays()},
        {"press3", 11.4, "tween", "next", tween("move", "x", 3.95, 0.8, "easeOutBack", false)},
        {"press3", 12.2, "attach", "next", is("behaviour", "LeftArrowEffect")},
        {"press3", 12.2, "button", "next", on},
        {"next", 0, "sound", "onButton", plays()},
    };
    test::expectTimeline(c.trace(),
                         {{"start1", starts[0]},
                          {"press1", presses[0]},
                          {"press3", presses[2]},
                          {"next", nextPresses[0]}},
                         rows);

    // 24 flips of the roller, one each 0.1 s, and the sheet still on its way in when the
    // button starts to work.
    const auto flips = c.times("set", "roller", test::scaleY(-1));
    ASSERT_GE(flips.size(), 24u);
    for (int k = 0; k < 24; ++k) EXPECT_NEAR(flips[k], 1.0 + 0.1 * k, 1e-5) << "flip " << k;
    EXPECT_EQ(c.times("set", "roller", {}).size(), 3 * 48u);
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
