// The cabling, cover and drilling station played from the shipped scene data: the child's drags
// through the pointer path as each item can be dragged (and the drill during the intro and
// before its turn, a miss, the drill held over screws whose targets are off), read back from
// the trace, and the press on "next" that leads to scene 9. The timeline is held by the
// recording (tests/fixtures/traces/cabling_station.jsonl).
#include "scenes/cabling_station.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/scene_data.hpp"
#include "drag/drag_rules.hpp"
#include "support/station_kit.hpp"

namespace al {
namespace {

using test::is;
using test::on;
using test::ScriptedRun;
using test::shown;
using test::Trace;

// Tries the drill during the intro, drops "cable1" on the wrong place (a miss) once it can be
// dragged, tries the drill before its turn, fits the cables and the cover as each can be
// dragged; then holds the drill over the second screw while its target is off (round the
// first), drives the first screw, drops the drill on the screw just driven (a miss), drives
// the other three, taps "next" as it slides in and presses it when it works.
const test::LiveScript kPlay = test::LiveScript()
                                   .dragWhileDark("drill", "rect5", 0.5)
                                   .dragTo("cable1", "rect5", 0.5)
                                   .dragWhileDark("drill", "rect5", 0.5, 0.5)
                                   .drag("cable1")
                                   .drag("cable2")
                                   .drag("cable3")
                                   .drag("cover")
                                   .dragAlong("drill", {{528, 270}, {1178, 270}, {1178, 467}}, 0.6)
                                   .drag("drill")
                                   .dragTo("drill", "rect5", 0.5)
                                   .drag("drill", 3)
                                   .tapWhileDark("next", 0.3)
                                   .press("next");
enum Step : std::size_t {
    kDuringIntro,
    kMiss,
    kOutOfTurn,
    kOverAnOffScrew = 7,
    kFirstScrew,
    kOnTheDrivenScrew,
    kSecondScrew,
    kThirdScrew,
    kFourthScrew,
    kNext = 14
};
constexpr double kTryDragSeconds = 0.5;  // the tries' and the misses' drags

const char* const kScrewTargets[] = {"rect5", "rect6", "rect7", "rect8"};
const char* const kHeads[] = {"nut1", "nut2", "nut3", "nut4"};

struct Cabling {
    ScriptedRun run{{0, 8}, {9}};
    int mostDrags = 0;  // objects carrying Drag at once
    // The screw targets with a non-zero scale, each time that set changes.
    std::vector<std::vector<std::string>> liveTargets;
    // While each screw is driven: the drill's tip (0.954 right of and 0.5 above its middle)
    // less the screw head's place, and whether the drill is on its live target.
    std::vector<Vec2> tipOffHead;
    std::vector<bool> onLiveTarget;
    std::vector<std::pair<double, Vec3>> drillAt;   // the drill's place at the end of each frame
    Vec3 drillScaleAtCheer, drillScaleWhenNextLit;  // its scale as "next" comes in, as it lights
    std::optional<int> counter;  // the controller's, at the last frame of scene 8
    std::size_t lights_ = 0, nextTweens_ = 0;

    void play() {
        bool screwing = false;
        run.play(kPlay, 8, [&](World& w) {
            mostDrags = std::max(mostDrags, run.stage.carrying("Drag"));
            if (w.currentSceneIndex() == 8) sample(w, screwing);
            return test::untilLoaded(9, 0.5, run)(w);
        });
    }
    void sample(World& w, bool& screwing) {
        std::vector<std::string> live;
        for (const char* t : kScrewTargets) {
            const Vec3 s = w.worldScale(w.require(t));
            if (s.x != 0 && s.y != 0) live.emplace_back(t);
        }
        if (liveTargets.empty() || liveTargets.back() != live) liveTargets.push_back(live);
        const SceneObject& drill = w.require("drill");
        const bool now = w.require("screwSound").sound->playing;
        if (now && !screwing && !live.empty()) {
            const Vec3 at = w.worldPosition(drill);
            const std::size_t n = tipOffHead.size();
            const Vec3 head = w.worldPosition(w.require(kHeads[std::min<std::size_t>(n, 3)]));
            tipOffHead.push_back({at.x + 0.954f - head.x, at.y + 0.5f - head.y});
            const World::Bounds b = w.rendererBounds(w.require(live.front()));
            onLiveTarget.push_back(b.min.x < at.x && at.x < b.max.x && b.min.y < at.y &&
                                   at.y < b.max.y);
        }
        screwing = now;
        drillAt.emplace_back(w.time(), w.worldPosition(drill));
        const Trace next = trace().inScene(8).name("next");
        if (const std::size_t n = next.ev("tween").size(); n > nextTweens_ && nextTweens_ == 0)
            drillScaleAtCheer = drill.transform.localScale, nextTweens_ = n;
        if (const std::size_t lit = next.ev("button").where(on).size(); lit > lights_)
            drillScaleWhenNextLit = drill.transform.localScale, lights_ = lit;
        for (const auto& b : w.require("Scene_7").behaviours)
            if (const auto* c = dynamic_cast<const script7*>(b.get())) counter = c->counter;
    }
    Trace trace() const { return run.trace(); }
    double acted(std::size_t step) const { return run.live->actedAt().at(step); }
    // The drill's place at the end of the last frame at or before `t`.
    Vec3 drillBy(double t) const {
        Vec3 last = drillAt.front().second;
        for (const auto& [when, at] : drillAt)
            if (when <= t + 1e-9) last = at;
        return last;
    }
};

TEST(CablingStation, ItemsInTurnScrewsOneAtATimeThenNextLeadsToSceneNine) {
    Cabling c;
    c.play();
    ASSERT_TRUE(c.run.stage.tw.errors().empty()) << c.run.stage.tw.errors().front();
    EXPECT_EQ(c.run.stage.loads(), (std::vector<int>{8, 9}));
    const Trace t = c.trace();

    // The supply order: one item carries Drag at a time, the drill once for each screw, and
    // each of them is fitted in that order.
    const std::vector<std::string> order = {"cable1", "cable2", "cable3", "cover",
                                            "drill",  "drill",  "drill",  "drill"};
    EXPECT_EQ(t.ev("attach").where(is("behaviour", "Drag")).strings("name"), order);
    EXPECT_EQ(t.ev("remove").where(is("behaviour", "Drag")).strings("name"), order);
    EXPECT_EQ(c.mostDrags, 1);
    // Fitted cables and the cover go; the drill keeps its collider for the next screw.
    EXPECT_EQ(t.ev("destroy").strings("name"),
              (std::vector<std::string>{"cable1", "cable2", "cable3", "cover"}));
    EXPECT_EQ(t.ev("remove").where(is("component", "BoxCollider2D")).strings("name"),
              (std::vector<std::string>{"cable1", "cable2", "cable3", "cover"}));

    // During the intro and before its turn nothing moves and nothing sounds; a miss, the
    // drill held over a screw whose target is off and the drill dropped on the screw just
    // driven go back with "incident" as they are let go.
    const Vec3 drillHome = c.drillAt.front().second;
    EXPECT_EQ(c.drillBy(c.acted(kDuringIntro) + kTryDragSeconds), drillHome);
    EXPECT_EQ(c.drillBy(c.acted(kOutOfTurn) + 0.4), drillHome)
        << "the drill cannot be moved before the cover";
    EXPECT_EQ(c.drillBy(c.acted(kOutOfTurn) + kTryDragSeconds), drillHome);
    EXPECT_NEAR(t.ev("sound").name("mouse_down").first(), c.acted(kMiss), 1e-6);
    EXPECT_EQ(t.ev("sound").name("mouse_down").size(), 3u + 8u) << "three misses, eight fits";
    test::expectTimes(t.ev("sound").name("incident").times(),
                      {c.acted(kMiss) + kTryDragSeconds, c.acted(kOverAnOffScrew) + 0.6,
                       c.acted(kOnTheDrivenScrew) + kTryDragSeconds});

    // The drill's hint goes by the screws already driven: each hold shows the next screw's,
    // from the first hold after the screw before it.
    std::vector<double> firstShown;
    for (const char* h : {"hand4", "hand5", "hand6", "hand7"})
        firstShown.push_back(t.ev("tint").name(h).where(shown).first());
    test::expectTimes(firstShown, {c.acted(kOverAnOffScrew), c.acted(kOnTheDrivenScrew),
                                   c.acted(kThirdScrew), c.acted(kFourthScrew)});

    // The screw targets, one at a time in order, none after the fourth.
    using Live = std::vector<std::string>;
    EXPECT_EQ(
        c.liveTargets,
        (std::vector<Live>{
            {"rect5", "rect6", "rect7", "rect8"}, {"rect5"}, {"rect6"}, {"rect7"}, {"rect8"}, {}}));
    // At each screw the drill stands on its target with the bit's tip on the screw head.
    ASSERT_EQ(c.tipOffHead.size(), 4u);
    for (std::size_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(kHeads[n]);
        EXPECT_NEAR(c.tipOffHead[n].x, 0, 0.02);
        EXPECT_NEAR(c.tipOffHead[n].y, 0, 0.02);
        EXPECT_TRUE(c.onLiveTarget[n]);
    }

    // The fourth screw ends the drilling: the drill rests at local x -8, still, the belt has
    // carried the computer on, and every screw is counted.
    EXPECT_EQ(c.counter, 4);
    EXPECT_NEAR(c.drillAt.back().second.x, -7.4f, 1e-4);
    EXPECT_EQ(c.drillScaleAtCheer, (Vec3{1, 1, 0}));
    EXPECT_EQ(c.drillScaleWhenNextLit, (Vec3{1, 1, 0})) << "no trembling once the motor is off";

    // "next": the tap while it slides in does nothing; the press that counts loads scene 9 a
    // second later, once.
    test::expectTimes(t.ev("press").name("next").times(), {c.acted(kNext)});
    EXPECT_EQ(t.ev("input").where(is("op", "up")).where(is("object", "next")).size(), 2u);
    ASSERT_EQ(c.run.stage.loadTimes(9).size(), 1u);
    EXPECT_NEAR(c.run.stage.loadTimes(9)[0] - c.acted(kNext), 1.0, 1e-5);
}

test::TracePred scaleSet(Vec3 s) {
    return [=](const nlohmann::ordered_json& e) {
        return e["what"] == "localScale" && e["value"][0] == s.x && e["value"][1] == s.y &&
               e["value"][2] == s.z;
    };
}

// At each screw the drill trembles while the motor runs: its shake stops as the screw's sound
// does and its scale is set back whole in that frame (the stop at the hit itself comes first).
TEST(CablingStation, TheDrillTremblesWhileTheMotorRuns) {
    Cabling c;
    c.play();
    ASSERT_TRUE(c.run.stage.tw.errors().empty()) << c.run.stage.tw.errors().front();
    const Trace t = c.trace();
    const Trace fits = t.ev("remove").where(is("behaviour", "Drag"));
    ASSERT_EQ(fits.size(), 8u);
    for (std::size_t n = 4; n < 8; ++n) {
        SCOPED_TRACE("screw " + std::to_string(n - 3));
        const double fit = fits[n]["t"].get<double>();
        const auto motorOff = t.ev("sound").name("screwSound").where(test::stops()).firstFrom(fit);
        const auto stop = t.ev("tween").name("drill").kind("stop").firstFrom(fit + 1e-3);
        ASSERT_TRUE(motorOff.has_value());
        ASSERT_TRUE(stop.has_value());
        EXPECT_EQ(*stop, *motorOff);
        EXPECT_EQ(t.ev("set").name("drill").where(scaleSet({1, 1, 0})).firstFrom(*stop), *stop);
    }
}

// The scene file holds every object the rules of its scene name, the hints the drill's count
// picks and the objects the station itself uses.
TEST(CablingStation, SceneDataHoldsWhatTheRulesAndTheStationName) {
    const std::string text = test::shippedScene(8);
    BehaviourRegistry registry;
    addGameBehaviours(registry);
    const SceneResult scene = parseScene(text, "scene08.json", registry);
    ASSERT_EQ(scene.error, "");
    auto find = [&](std::string_view name) -> const ObjectData* {
        for (const ObjectData& o : scene.data->objects)
            if (o.name == name) return &o;
        return nullptr;
    };
    std::vector<std::string> names;
    for (const DragRule& r : dragRulesOf(8)) {
        names.emplace_back(r.object);
        names.emplace_back(r.target);
        if (r.hint != kHintByCount && !r.hint.empty()) names.emplace_back(r.hint);
    }
    for (std::string_view h : kCountHints) names.emplace_back(h);
    for (const char* n :
         {"mouse_down", "incident", "mouse_up", "wheelSound",    "screwSound", "railsSound",
          "swish_ding", "welldone", "onButton", "bp6",           "bp7",        "bp8",
          "bp9",        "nut1",     "nut2",     "nut3",          "nut4",       "task6",
          "task7",      "task8",    "task9",    "taskparticles", "bottom2",    "wheel1",
          "wheel7",     "next"})
        names.emplace_back(n);
    for (const std::string& n : names) EXPECT_NE(find(n), nullptr) << n;
    // The draggable items are picked up by a collider and drawn below the held order.
    for (const char* item : {"cable1", "cable2", "cable3", "cover", "drill"}) {
        SCOPED_TRACE(item);
        const ObjectData* o = find(item);
        ASSERT_NE(o, nullptr);
        EXPECT_TRUE(o->collider.has_value());
        ASSERT_TRUE(o->renderer.has_value());
        EXPECT_LT(o->renderer->sortingOrder, dragRuleFor(8, item)->pressOrder);
    }
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/cabling_station.jsonl).
TEST(CablingStation, PlaysItsRecordedTimeline) {
    Cabling c;
    c.play();
    c.run.expectRecorded("cabling_station");
}

}  // namespace
}  // namespace al
