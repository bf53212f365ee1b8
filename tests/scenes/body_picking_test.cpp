// The body picking station played from the shipped scene data through the pointer path:
// both passes of the arm, "next" and the load of the wheel station (a stand-in here), read
// back from the trace and from the world frame by frame.
#include "scenes/body_picking.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/station_kit.hpp"

namespace al {
namespace {

using test::hidden;
using test::is;
using test::on;
using test::plays;
using test::ScriptedRun;
using test::shown;
using test::stops;
using test::Trace;
using test::tween;

// The child's taps, from the load of scene 4: the arm just before it works (4.9 s), the first
// press, one while the arm travels, one just before the arm works again (first press + 4.3 s),
// the second press, one more during its pass, "next" just before it works (second press +
// 5.3 s), then twice 0.3 s apart.
const std::string kPlay = test::Script()
                              .scene(4)
                              .press(4.85, "robotic_arm")
                              .press(4.95, "robotic_arm")
                              .press(5.95, "robotic_arm")
                              .press(9.2, "robotic_arm")
                              .press(9.3, "robotic_arm")
                              .press(10.5, "robotic_arm")
                              .press(14.5, "next")
                              .press(14.7, "next")
                              .press(15.0, "next")
                              .text();

// Where a body and the arm were at the start of one frame.
struct Sample {
    double t;
    Vec3 body, arm;  // world places
    bool underArm;
    Vec3 localScale;
};

struct Visit {
    ScriptedRun run{{0, 4}, {5}};
    std::vector<Sample> body1, body2;
    std::vector<Sample> arm;  // the arm's local place in `arm`
    float nextTurn = 0;       // local z of "next" in the last frame of scene 4

    void play() {
        const auto done = test::untilLoaded(5, 1.0, run);
        run.play(kPlay, 4, [&](World& w) {
            sample(w, "body1", body1);
            sample(w, "body2", body2);
            if (w.currentSceneIndex() == 4) {
                const SceneObject& a = w.require("robotic_arm");
                arm.push_back({w.time(), {}, a.transform.localPosition, false, {}});
                nextTurn = w.require("next").transform.localEuler.z;
            }
            return done(w);
        });
    }
    static void sample(World& w, std::string_view name, std::vector<Sample>& out) {
        SceneObject* body = w.findObject(name);
        SceneObject* arm = w.findObject("robotic_arm");
        if (body == nullptr || arm == nullptr || body->destroyPending) return;
        const SceneObject* parent = w.object(body->transform.parent);
        out.push_back({w.time(), w.worldPosition(*body), w.worldPosition(*arm), parent == arm,
                       body->transform.localScale});
    }
    Trace trace() const { return run.trace(); }
    std::vector<double> presses() const { return trace().ev("press").name("robotic_arm").times(); }
};

// The events of a start handler other than ad calls, as "ev name".
std::vector<std::string> setUp(const Trace& atStart) {
    std::vector<std::string> out;
    const Trace own = atStart.where(
        [](const test::ordered_json& e) { return e["ev"] != "ad" && e["ev"] != "load"; });
    for (std::size_t i = 0; i < own.size(); ++i)
        out.push_back(own[i]["ev"].get<std::string>() + " " + own[i]["name"].get<std::string>());
    return out;
}

script3& controller(World& w) {
    for (const auto& b : w.require("GameController").behaviours)
        if (auto* c = dynamic_cast<script3*>(b.get())) return *c;
    throw std::logic_error("no script3");
}

TEST(BodyPickingStation, TwoPassesTakeOneBodyEachThenNextLeadsOn) {
    Visit v;
    v.play();
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    EXPECT_EQ(v.run.stage.loads(), (std::vector<int>{4, 5}));

    // The start handler asks for a banner, then sets the scene up in this order.
    const Trace atStart = v.trace().inScene(4).between(0, 1e-3).withoutGlows();
    EXPECT_EQ(atStart.ev("ad").where(is("call", "RequestBannerAd")).size(), 1u);
    EXPECT_EQ(setUp(atStart), (std::vector<std::string>{"button next", "set next", "tint hand",
                                                        "button robotic_arm"}));

    // The arm works exactly twice; the taps before it works and during a pass do nothing.
    const auto presses = v.presses();
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_NEAR(presses[0], 4.95, test::TestWorld::kDt);
    EXPECT_NEAR(presses[1], 9.3, test::TestWorld::kDt);
    EXPECT_EQ(v.trace().ev("sound").name("btnPressSound").size(), 3u) << "two presses, one cheer";
    EXPECT_EQ(v.trace().ev("button").name("robotic_arm").where(on).size(), 2u)
        << "after the second pass the arm stays disabled";

    // Each press takes its own body only, under the arm, shrunk, and destroys it after the
    // lift; nothing touches a body once it is gone.
    const Trace parents = v.trace().ev("parent");
    ASSERT_EQ(parents.size(), 2u);
    for (int pass = 0; pass < 2; ++pass) {
        const std::string body = pass == 0 ? "body1" : "body2";
        SCOPED_TRACE(body);
        EXPECT_EQ(parents[pass]["name"], body);
        EXPECT_EQ(parents[pass]["parent"], "robotic_arm");
        EXPECT_GT(parents[pass]["t"].get<double>(), presses[pass]);
        EXPECT_LT(parents[pass]["t"].get<double>(), pass == 0 ? presses[1] : 99.0);
        const Trace destroyed = v.trace().ev("destroy").name(body);
        ASSERT_EQ(destroyed.size(), 1u);
        const double gone = destroyed.first();
        EXPECT_TRUE(v.trace()
                        .name(body)
                        .where([&](const test::ordered_json& e) {
                            return e["t"].get<double>() > gone + 1e-9;
                        })
                        .empty())
            << "an action on the body after its destroy";
    }
    EXPECT_EQ(v.run.world().findObject("body1"), nullptr);

    // A later visit starts again at the first body.
    v.run.world().loadScene(4);
    v.run.stage.tw.frames(1);
    ASSERT_NE(v.run.world().findObject("body1"), nullptr);
    EXPECT_EQ(controller(v.run.world()).bodyCount, 0);

    // "next" stays at scale 0 and untouched until the second pass celebrates; the first press
    // that counts loads scene 5 once, a second later.
    EXPECT_TRUE(v.trace().ev("tween").name("next").between(0, presses[1] + 3.7).empty());
    const auto nextPresses = v.trace().ev("press").name("next").times();
    ASSERT_EQ(nextPresses.size(), 2u) << "the tap before \"next\" works must be ignored";
    EXPECT_EQ(v.trace().ev("sound").name("onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(5).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(5)[0] - nextPresses[0], 1.0, 1e-5);
}

// The frame a body is taken shows it where it stood; from then on it rides with the arm,
// shrunk into the jaws, until it is destroyed at the top of the lift.
TEST(BodyPickingStation, ATakenBodyKeepsItsPlaceThenRidesWithTheArm) {
    Visit v;
    v.play();
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    for (const auto* samples : {&v.body1, &v.body2}) {
        SCOPED_TRACE(samples == &v.body1 ? "body1" : "body2");
        std::size_t taken = 0;
        while (taken < samples->size() && !(*samples)[taken].underArm) ++taken;
        ASSERT_GT(taken, 0u);
        ASSERT_LT(taken + 10, samples->size());
        const Sample& before = (*samples)[taken - 1];
        const Sample& at = (*samples)[taken];
        EXPECT_NEAR(at.body.x, before.body.x, 1e-4);
        EXPECT_NEAR(at.body.y, before.body.y, 1e-4);
        EXPECT_FLOAT_EQ(at.localScale.x, 0.8f);
        EXPECT_FLOAT_EQ(at.localScale.y, 0.8f);
        EXPECT_FLOAT_EQ(at.localScale.z, 0.0f);
        const Vec3 offset = at.body - at.arm;
        for (std::size_t i = taken; i < samples->size(); ++i) {
            const Vec3 d = (*samples)[i].body - (*samples)[i].arm;
            ASSERT_NEAR(d.x, offset.x, 1e-4) << "at " << (*samples)[i].t;
            ASSERT_NEAR(d.y, offset.y, 1e-4) << "at " << (*samples)[i].t;
        }
        // The lift carried it 7 units up, out of the picture (the top of the screen is 5).
        EXPECT_NEAR(samples->back().body.y - at.body.y, 7.0, 0.15);
        EXPECT_GT(samples->back().body.y, 5.5);
    }
}

// Every timed action, against the load of scene 4, each press on the arm, and the press on
// "next". A row is the first matching event from its base, so a sound that plays again later
// in a pass is timed from the destroy of that pass's body, itself timed from the press.
// Every wait is a whole number of frames, so the times are exact.
TEST(BodyPickingStation, EveryActionAtItsTime) {
    Visit v;
    v.play();
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    const auto presses = v.presses();
    const auto nextPresses = v.trace().ev("press").name("next").times();
    ASSERT_EQ(presses.size(), 2u);
    ASSERT_FALSE(nextPresses.empty());
    const auto off = [](const test::ordered_json& e) { return e["on"] == false; };
    const auto scaleTo = [](double x, double y) {
        return [=](const test::ordered_json& e) {
            return e["what"] == "localScale" && std::abs(e["value"][0].get<double>() - x) < 1e-5 &&
                   std::abs(e["value"][1].get<double>() - y) < 1e-5 && e["value"][2] == 0;
        };
    };
    const test::TimelineRow rows[] = {
        // Start handler and intro, from the load.
        {"load", 0, "button", "next", off},
        {"load", 0, "set", "next", scaleTo(0, 0)},
        {"load", 0, "tint", "hand", hidden},
        {"load", 0, "button", "robotic_arm", off},
        {"load", 0.3, "sound", "railsSound", plays()},
        {"load", 0.3, "tween", "bottom2", tween("move", "x", 9.6, 3, "linear", true)},
        {"load", 0.3, "tween", "wheel1", tween("rotate", "z", -1500, 3, "linear", true)},
        {"load", 0.3, "tween", "wheel7", tween("rotate", "z", -1500, 3, "linear", true)},
        {"load", 3.3, "sound", "railsSound", stops()},
        {"load", 3.5, "sound", "machineSound", plays()},
        {"load", 3.5, "tween", "robotic_arm", tween("move", "y", 1, 1, "linear", true)},
        {"load", 4.5, "sound", "machineSound", stops()},
        {"load", 4.7, "sound", "ding", plays()},
        {"load", 4.7, "tint", "hand", shown},
        {"load", 4.9, "button", "robotic_arm", on},
        // First body.
        {"press1", 0, "sound", "btnPressSound", plays()},
        {"press1", 0, "tint", "hand", hidden},
        {"press1", 0, "button", "robotic_arm", off},
        {"press1", 0.3, "sound", "machineSound", plays()},
        {"press1", 0.3, "tween", "robotic_arm", tween("move", "x", -2, 1, "linear", true)},
        {"press1", 1.3, "sound", "machineSound", stops()},
        {"press1", 1.5, "parent", "body1", is("parent", "robotic_arm")},
        {"press1", 1.5, "set", "body1", scaleTo(0.8, 0.8)},
        {"press1", 1.7, "sound", "pickingSound", plays()},
        {"press1", 1.7, "tween", "robotic_arm", tween("move", "y", 8, 1, "linear", true)},
        {"press1", 2.7, "destroy", "body1", {}},
        {"destroy1", 0.2, "sound", "machineSound", plays()},
        {"destroy1", 0.2, "tween", "robotic_arm", tween("move", "x", -3.7, 1, "linear", true)},
        {"destroy1", 0.2, "tween", "robotic_arm", tween("move", "y", 1, 1, "linear", true)},
        {"destroy1", 1.2, "sound", "machineSound", stops()},
        {"press1", 4.1, "sound", "ding", plays()},
        {"press1", 4.1, "tint", "hand", shown},
        {"press1", 4.3, "button", "robotic_arm", on},
        // Second body and the celebration.
        {"press2", 0, "sound", "btnPressSound", plays()},
        {"press2", 0, "tint", "hand", hidden},
        {"press2", 0, "button", "robotic_arm", off},
        {"press2", 0.3, "sound", "machineSound", plays()},
        {"press2", 0.3, "tween", "robotic_arm", tween("move", "x", 2.5, 2, "linear", true)},
        {"press2", 2.3, "sound", "machineSound", stops()},
        {"press2", 2.3, "parent", "body2", is("parent", "robotic_arm")},
        {"press2", 2.3, "set", "body2", scaleTo(0.8, 0.8)},
        {"press2", 2.5, "sound", "pickingSound", plays()},
        {"press2", 2.5, "tween", "robotic_arm", tween("move", "y", 8, 1, "linear", true)},
        {"press2", 3.5, "destroy", "body2", {}},
        {"press2", 3.7, "sound", "welldone", plays()},
        {"press2", 3.7, "particles", "taskparticles", plays()},
        {"destroy2", 0.2, "sound", "btnPressSound", plays()},
        {"press2", 3.7, "tween", "next", tween("rotate", "z", -1800, 1.5, "linear", false)},
        {"press2", 3.7, "tween", "next", tween("scale", "x", 1, 1.5, "linear", false)},
        {"press2", 3.7, "tween", "next", tween("scale", "y", 1, 1.5, "linear", false)},
        {"press2", 5.2, "sound", "ding", plays()},
        {"press2", 5.2, "attach", "next", is("behaviour", "ScaleBtnEffect")},
        {"press2", 5.3, "button", "next", on},
        // "next".
        {"next", 0, "sound", "onButton", plays()},
        {"next", 1.0, "load", "", is("index", 5)},
    };
    test::expectTimeline(v.trace(),
                         {{"load", v.run.stage.loadTimes(4)[0]},
                          {"press1", presses[0]},
                          {"destroy1", v.trace().ev("destroy").name("body1").first()},
                          {"press2", presses[1]},
                          {"destroy2", v.trace().ev("destroy").name("body2").first()},
                          {"next", nextPresses[0]}},
                         rows);

    // The belt tween starts before the roller tweens in the intro's advance.
    const Trace intro = v.trace().ev("tween").between(0.29, 0.32);
    ASSERT_EQ(intro.size(), 8u);
    EXPECT_EQ(intro[0]["name"], "bottom2");

    // The second pass starts from where the first left the arm, and "next" ends its spin
    // upright: rotating to z -1800 from 0 turns it by 1440 degrees (the near-way rule).
    const Sample* atSecond = nullptr;
    for (const Sample& s : v.arm)
        if (s.t <= presses[1] + 1e-9) atSecond = &s;
    ASSERT_NE(atSecond, nullptr);
    EXPECT_NEAR(atSecond->arm.x, -3.7, 1e-5);
    EXPECT_NEAR(atSecond->arm.y, 1.0, 1e-5);
    EXPECT_NEAR(v.nextTurn, -1440, 1e-3);
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/body_picking.jsonl).
TEST(BodyPickingStation, PlaysItsRecordedTimeline) {
    Visit v;
    v.play();
    v.run.expectRecorded("body_picking");
}

}  // namespace
}  // namespace al
