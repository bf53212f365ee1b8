// The board placing station played from the shipped scene data through the pointer path:
// both passes of the arm, the belt, "next" and the load of the parts assembly (a stand-in
// here), read back from the trace.
#include "scenes/board_picking.hpp"

#include <gtest/gtest.h>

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
using test::plays;
using test::ScriptedRun;
using test::shown;
using test::stops;
using test::Trace;
using test::tween;

// The child's taps, from the load of scene 6: the arm just before it works (3.7 s), the first
// press, one while the jaws close, one just before the arm works again (first press + 2.9 s),
// the second press, one more while the belt runs, "next" just before it works (second press
// + 7.5 s), then twice 0.3 s apart.
const std::string kPlay = test::Script()
                              .scene(6)
                              .press(3.65, "robotic_arm")
                              .press(3.75, "robotic_arm")
                              .press(4.75, "robotic_arm")
                              .press(6.6, "robotic_arm")
                              .press(6.7, "robotic_arm")
                              .press(11.0, "robotic_arm")
                              .press(14.1, "next")
                              .press(14.3, "next")
                              .press(14.6, "next")
                              .text();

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

    // The arm works exactly twice; the taps before it works and during a pass do nothing.
    const auto presses = v.presses();
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_NEAR(presses[0], 3.75, test::TestWorld::kDt);
    EXPECT_NEAR(presses[1], 6.7, test::TestWorld::kDt);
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
    EXPECT_TRUE(
        v.trace().ev("tween").name("robotic_arm").between(presses[1], presses[1] + 2.8).empty());

    // The belt ends at 19.2 and "next" at world y 1.2; the first press that counts loads
    // scene 7 once, a second later.
    EXPECT_NEAR(v.endBelt, 19.2, 1e-4);
    EXPECT_NEAR(v.endNextY, 1.2, 1e-4);
    const auto nextPresses = v.trace().ev("press").name("next").times();
    ASSERT_EQ(nextPresses.size(), 2u) << "the tap before \"next\" works must be ignored";
    EXPECT_EQ(v.trace().ev("sound").name("onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(7).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(7)[0] - nextPresses[0], 1.0, 1e-5);

    // A later visit starts again at the first board, everything hidden again.
    v.run.world().loadScene(6);
    v.run.stage.tw.frames(1);
    EXPECT_EQ(Visit::controller(v.run.world()).boardCount, 0);
    EXPECT_EQ(v.run.world().require("board1").sprite->tint.a, 0.0f);
}

// Every timed action, against the load of scene 6, each press on the arm, and the press on
// "next". A row is the first matching event from its base, so what comes back later in a
// pass is timed from the moment the board was placed or the motor started again, each
// itself timed by a row. Every wait is a whole number of frames, so the times are exact.
TEST(BoardPlacingStation, EveryActionAtItsTime) {
    Visit v;
    v.play();
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    const auto presses = v.presses();
    const auto nextPresses = v.trace().ev("press").name("next").times();
    ASSERT_EQ(presses.size(), 2u);
    ASSERT_FALSE(nextPresses.empty());
    const auto off = [](const ordered_json& e) { return e["on"] == false; };
    const test::TimelineRow rows[] = {
        // The intro, from the load: the station intro with the belt first.
        {"load", 0.3, "sound", "railsSound", plays()},
        {"load", 0.3, "tween", "bottom2", tween("move", "x", 9.6, 3, "linear", true)},
        {"load", 0.3, "tween", "wheel1", tween("rotate", "z", -1500, 3, "linear", true)},
        {"load", 0.3, "tween", "wheel7", tween("rotate", "z", -1500, 3, "linear", true)},
        {"load", 3.3, "sound", "railsSound", stops()},
        {"load", 3.5, "sound", "ding", plays()},
        {"load", 3.5, "tint", "hand", shown},
        {"load", 3.7, "button", "robotic_arm", on},
        // First board.
        {"press1", 0, "sound", "btnPressSound", plays()},
        {"press1", 0, "button", "robotic_arm", off},
        {"press1", 0, "tint", "hand", hidden},
        {"press1", 0, "tint", "circuitBoard", shown},
        {"press1", 0.3, "sound", "machineSound", plays()},
        {"press1", 0.3, "tween", "part2", tween("rotate", "z", 359, 1, "linear", true)},
        {"press1", 0.3, "tween", "part1", tween("rotate", "z", 0.2f, 1, "linear", true)},
        {"press1", 0.3, "tween", "robotic_arm", tween("move", "x", 0, 1, "linear", true)},
        {"press1", 1.3, "sound", "machineSound", stops()},
        {"press1", 1.3, "tint", "circuitBoard", hidden},
        {"press1", 1.3, "sound", "pickingSound", plays()},
        {"press1", 1.3, "tint", "board1", shown},
        {"placed1", 0.2, "sound", "machineSound", plays()},
        {"placed1", 0.2, "tween", "robotic_arm", tween("move", "x", 3.8, 1, "linear", true)},
        {"placed1", 0.2, "tween", "robotic_arm", tween("move", "y", 1.9865f, 1, "linear", true)},
        {"placed1", 0.2, "tween", "part1", tween("rotate", "z", 317.3f, 1, "linear", true)},
        {"placed1", 0.2, "tween", "part2", tween("rotate", "z", 316.1f, 1, "linear", true)},
        {"resumed1", 1.0, "sound", "machineSound", stops()},
        {"press1", 2.7, "sound", "ding", plays()},
        {"press1", 2.7, "tint", "hand1", shown},
        {"press1", 2.9, "button", "robotic_arm", on},
        // Second board, the belt and the celebration.
        {"press2", 0, "sound", "btnPressSound", plays()},
        {"press2", 0, "button", "robotic_arm", off},
        {"press2", 0, "tint", "hand1", hidden},
        {"press2", 0, "tint", "circuitBoard", shown},
        {"press2", 0.3, "sound", "machineSound", plays()},
        {"press2", 0.3, "tween", "part2", tween("rotate", "z", 359, 1, "linear", true)},
        {"press2", 0.3, "tween", "part1", tween("rotate", "z", 0.2f, 1, "linear", true)},
        {"press2", 1.3, "sound", "machineSound", stops()},
        {"press2", 1.3, "tint", "circuitBoard", hidden},
        {"press2", 1.3, "sound", "pickingSound", plays()},
        {"press2", 1.3, "tint", "board2", shown},
        {"placed2", 0.5, "sound", "machineSound", plays()},
        {"placed2", 0.5, "tween", "part2", tween("rotate", "z", 316.1f, 1, "linear", true)},
        {"placed2", 0.5, "tween", "part1", tween("rotate", "z", 317.3f, 1, "linear", true)},
        {"press2", 2.8, "tween", "robotic_arm", tween("move", "x", 0, 0.5, "linear", true)},
        {"resumed2", 1.5, "sound", "machineSound", stops()},
        {"press2", 3.5, "sound", "railsSound", plays()},
        {"press2", 3.5, "tween", "bottom2", tween("move", "x", 19.2, 3, "linear", true)},
        {"press2", 3.5, "tween", "wheel4", tween("rotate", "z", -1500, 3, "linear", true)},
        {"press2", 6.5, "sound", "railsSound", stops()},
        {"press2", 6.5, "sound", "welldone", plays()},
        {"press2", 6.5, "particles", "taskparticles", plays()},
        {"press2", 6.5, "sound", "swish_ding", plays()},
        {"press2", 6.5, "tween", "next", tween("move", "y", 1.2, 1, "easeOutBounce", false)},
        {"press2", 7.5, "attach", "next", is("behaviour", "LeftArrowEffect")},
        {"press2", 7.5, "button", "next", on},
        // "next".
        {"next", 0, "sound", "onButton", plays()},
        {"next", 1.0, "load", "", is("index", 7)},
    };
    const Trace placed = v.trace().ev("sound").name("pickingSound");
    ASSERT_EQ(placed.size(), 2u);
    const Trace motor = v.trace().ev("sound").name("machineSound").where(plays());
    const auto resumed = [&](int pass) {
        return *motor.firstFrom(placed[pass]["t"].get<double>());
    };
    test::expectTimeline(v.trace(),
                         {{"load", v.run.stage.loadTimes(6)[0]},
                          {"press1", presses[0]},
                          {"placed1", placed[0]["t"].get<double>()},
                          {"resumed1", resumed(0)},
                          {"press2", presses[1]},
                          {"placed2", placed[1]["t"].get<double>()},
                          {"resumed2", resumed(1)},
                          {"next", nextPresses[0]}},
                         rows);

    // Both advances start the belt tween before the roller tweens.
    for (double at : {0.3, presses[1] + 3.5}) {
        const Trace advance = v.trace().ev("tween").between(at - 0.01, at + 0.01);
        ASSERT_EQ(advance.size(), 8u) << "at " << at;
        EXPECT_EQ(advance[0]["name"], "bottom2") << "at " << at;
    }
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
