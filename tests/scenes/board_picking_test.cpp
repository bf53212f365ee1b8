// The board placing station played from the shipped scene data through the pointer path:
// both passes of the arm, the belt, "next" and the load of the parts assembly (a stand-in
// here), by a child who presses the arm when it lights, read back from the trace. The
// timeline is held by the recording (tests/fixtures/traces/board_picking.jsonl).
#include "scenes/board_picking.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/math.hpp"
#include "support/station_kit.hpp"

namespace al {
namespace {

using test::hidden;
using test::is;
using test::on;
using test::ordered_json;
using test::ScriptedRun;
using test::shown;
using test::Trace;

// Taps the arm before the intro has ended, places each board when the arm lights and taps
// it during each pass (while the jaws close, while the belt runs); taps "next" as it drops
// in, then presses it when it works and again 0.3 s later.
const test::LiveScript kPlay = test::LiveScript()
                                   .tapWhileDark("robotic_arm")
                                   .press("robotic_arm")
                                   .tapWhileDark("robotic_arm", 1.0)
                                   .press("robotic_arm")
                                   .tapWhileDark("robotic_arm", 4.3)
                                   .tapWhileDark("next", 0.3)
                                   .press("next")
                                   .press("next", 1, 0.3);
constexpr std::size_t kPressSteps[] = {1, 3};
constexpr std::size_t kNextSteps[] = {6, 7};

struct Visit {
    ScriptedRun run{{0, 6}, {7}};
    double endBelt = 0, endNextY = 0;  // in the last frame of scene 6
    Vec3 jawsAtSecondPress;            // local z of "part1", "part2" then (x, y)
    int boardCountAtSecondPress = -1;

    void play() {
        const auto done = test::untilLoaded(7, 1.0, run);
        run.play(kPlay, 6, [&](World& w) {
            if (w.currentSceneIndex() == 6) {
                endBelt = w.require("bottom2").transform.localPosition.x;
                endNextY = w.worldPosition(w.require("next")).y;
                if (boardCountAtSecondPress < 0 && presses().size() == 2) {
                    boardCountAtSecondPress = controller(w).boardCount;
                    jawsAtSecondPress = {w.require("part1").transform.localEuler.z,
                                         w.require("part2").transform.localEuler.z, 0};
                }
            }
            return done(w);
        });
    }
    static script5& controller(World& w) {
        for (const auto& b : w.require("GameController").behaviours)
            if (auto* c = dynamic_cast<script5*>(b.get())) return *c;
        throw std::logic_error("no script5");
    }
    Trace trace() const { return run.trace(); }
    std::vector<double> presses() const { return trace().ev("press").name("robotic_arm").times(); }
    double acted(std::size_t step) const { return run.live->actedAt().at(step); }
    std::size_t tapsOn(const char* control) const {
        return trace().ev("input").where(is("op", "up")).where(is("object", control)).size();
    }
};

TEST(BoardPlacingStation, TwoPassesPlaceOneBoardEachThenNextLeadsOn) {
    Visit v;
    v.play();
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{6, 7}));

    // No banner here; the start handler sets the scene up in this order (the glow behind the
    // arm is scene data's, not the controller's).
    const Trace atStart = v.trace().inScene(6).between(0, 1e-3).withoutGlows();
    EXPECT_TRUE(atStart.ev("ad").where(is("call", "RequestBannerAd")).empty());
    std::vector<std::string> setUp;
    const Trace own =
        atStart.where([](const ordered_json& e) { return e["ev"] != "ad" && e["ev"] != "load"; });
    for (std::size_t i = 0; i < own.size(); ++i)
        setUp.push_back(own[i]["ev"].get<std::string>() + " " + own[i]["name"].get<std::string>());
    EXPECT_EQ(setUp, (std::vector<std::string>{"button next", "button robotic_arm", "tint hand",
                                               "tint hand1", "tint board1", "tint board2",
                                               "tint circuitBoard"}));

    // The arm works exactly twice, when it lit; the taps before it works and during a pass do
    // nothing.
    const auto presses = v.presses();
    test::expectTimes(presses, {v.acted(kPressSteps[0]), v.acted(kPressSteps[1])});
    EXPECT_EQ(v.tapsOn("robotic_arm"), 5u) << "every tap landed on the arm, dark or lit";
    EXPECT_EQ(v.trace().ev("button").name("robotic_arm").where(on).size(), 2u);

    // The counter is 1 from the first board on, so the second press hides "hand1" and leaves
    // "hand" alone; it finds the jaws open again.
    EXPECT_EQ(v.boardCountAtSecondPress, 1);
    EXPECT_EQ(v.trace().ev("tint").name("hand").where(hidden).between(0.1, 99).size(), 1u);
    EXPECT_EQ(v.trace().ev("tint").name("hand1").where(hidden).between(0.1, 99).size(), 1u);
    EXPECT_NEAR(normalizeDegrees(v.jawsAtSecondPress.x), 317.3, 1e-3);
    EXPECT_NEAR(normalizeDegrees(v.jawsAtSecondPress.y), 316.1, 1e-3);
    EXPECT_EQ(v.trace().ev("tint").name("board1").where(shown).size(), 1u);
    EXPECT_EQ(v.trace().ev("tint").name("board2").where(shown).size(), 1u);

    // In the second pass the arm stays put until the jaws have opened.
    const auto opening = [](const ordered_json& e) {
        return e["kind"] == "rotate" && std::abs(e["z"].get<double>() - 316.1) < 1e-3;
    };
    const std::vector<double> jawsOpen = v.trace().ev("tween").name("part2").where(opening).times();
    ASSERT_EQ(jawsOpen.size(), 2u);
    const std::vector<double> armMoves =
        v.trace().ev("tween").name("robotic_arm").between(presses[1], 1e9).times();
    ASSERT_FALSE(armMoves.empty());
    EXPECT_GT(armMoves.front(), jawsOpen[1]);

    // The belt ends at 19.2 and "next" at world y 1.2; the tap while it dropped in is
    // ignored, and of two presses 0.3 s apart the first loads scene 7 once, a second later.
    EXPECT_NEAR(v.endBelt, 19.2, 1e-4);
    EXPECT_NEAR(v.endNextY, 1.2, 1e-4);
    EXPECT_EQ(v.tapsOn("next"), 3u);
    test::expectTimes(v.trace().ev("press").name("next").times(),
                      {v.acted(kNextSteps[0]), v.acted(kNextSteps[1])});
    EXPECT_EQ(v.trace().ev("sound").name("onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(7).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(7)[0] - v.acted(kNextSteps[0]), 1.0, 1e-5);

    // A later visit starts again at the first board, everything hidden again.
    v.run.world().loadScene(6);
    v.run.stage.tw.frames(1);
    EXPECT_EQ(Visit::controller(v.run.world()).boardCount, 0);
    EXPECT_EQ(v.run.world().require("board1").sprite->tint.a, 0.0f);
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/board_picking.jsonl).
TEST(BoardPlacingStation, PlaysItsRecordedTimeline) {
    Visit v;
    v.play();
    v.run.expectRecorded("board_picking");
}

}  // namespace
}  // namespace al
