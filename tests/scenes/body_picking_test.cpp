// The body picking station played from the shipped scene data through the pointer path:
// both passes of the arm, "next" and the load of the wheel station (a stand-in here), by a
// child who presses the arm when it lights, read back from the trace and from the world frame
// by frame. The timeline is held by the recording (tests/fixtures/traces/body_picking.jsonl).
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

// Taps the arm while it comes down, takes each body when the arm lights and taps it twice
// during each pass; taps "next" as it grows, then presses it when it works and again 0.3 s
// later.
const test::LiveScript kPlay = test::LiveScript()
                                   .tapWhileDark("robotic_arm")
                                   .press("robotic_arm")
                                   .tapWhileDark("robotic_arm", 1.0)
                                   .tapWhileDark("robotic_arm", 0.3)
                                   .press("robotic_arm")
                                   .tapWhileDark("robotic_arm", 1.2)
                                   .tapWhileDark("next", 0.3)
                                   .press("next")
                                   .press("next", 1, 0.3);
constexpr std::size_t kPressSteps[] = {1, 4};
constexpr std::size_t kNextSteps[] = {7, 8};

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
    double acted(std::size_t step) const { return run.live->actedAt().at(step); }
    std::size_t tapsOn(const char* control) const {
        return trace().ev("input").where(is("op", "up")).where(is("object", control)).size();
    }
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

    // The arm works exactly twice, when it lit; the taps while it comes down and during a
    // pass do nothing.
    const auto presses = v.presses();
    test::expectTimes(presses, {v.acted(kPressSteps[0]), v.acted(kPressSteps[1])});
    EXPECT_EQ(v.tapsOn("robotic_arm"), 6u) << "every tap landed on the arm, dark or lit";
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

    // "next" stays at scale 0 and untouched until the second body has gone up; the tap while
    // it grows is ignored, and of two presses 0.3 s apart the first loads scene 5 once, a
    // second later.
    const double secondGone = v.trace().ev("destroy").name("body2").first();
    EXPECT_TRUE(v.trace().ev("tween").name("next").between(0, secondGone).empty());
    EXPECT_FALSE(v.trace().ev("tween").name("next").between(secondGone, 1e9).empty());
    EXPECT_EQ(v.tapsOn("next"), 3u);
    test::expectTimes(v.trace().ev("press").name("next").times(),
                      {v.acted(kNextSteps[0]), v.acted(kNextSteps[1])});
    EXPECT_EQ(v.trace().ev("sound").name("onButton").size(), 2u);
    ASSERT_EQ(v.run.stage.loadTimes(5).size(), 1u);
    EXPECT_NEAR(v.run.stage.loadTimes(5)[0] - v.acted(kNextSteps[0]), 1.0, 1e-5);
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

// The second pass starts from where the first left the arm, and "next" ends its spin
// upright: rotating to z -1800 from 0 turns it by 1440 degrees (the near-way rule).
TEST(BodyPickingStation, TheSecondPassStartsWhereTheFirstLeftTheArmAndNextEndsUpright) {
    Visit v;
    v.play();
    ASSERT_TRUE(v.run.stage.tw.errors().empty()) << v.run.stage.tw.errors().front();
    const auto presses = v.presses();
    ASSERT_EQ(presses.size(), 2u);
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
