// The packaging station played from the shipped scene data: the child's drags through the
// pointer path (a try during the intro, a miss, a package out of turn, then the three loads as
// each package can be dragged), read back from the trace and the world, and the press on
// "next" that leads to scene 14. The timeline is held by the recording
// (tests/fixtures/traces/packaging_station.jsonl).
#include "scenes/packaging_station.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/scene_data.hpp"
#include "drag/drag_rules.hpp"
#include "platform/screen_map.hpp"
#include "support/station_kit.hpp"

namespace al {
namespace {

using test::is;
using test::on;
using test::ScriptedRun;
using test::Trace;

// Tries "package1" during the intro, then once it can be dragged drops it on the dock (not
// the truck: a miss), tries "package2" before its turn once "package1" is back, loads the
// three packages in turn as each can be dragged, taps "next" as it slides in and presses it
// when it works.
const test::LiveScript kLoads = test::LiveScript()
                                    .dragWhileDark("package1", "react", 0.5)
                                    .dragTo("package1", "dock", 0.5)
                                    .dragWhileDark("package2", "react", 0.5, 0.5)
                                    .drag("package1")
                                    .drag("package2")
                                    .drag("package3");
const test::LiveScript kPlay = test::LiveScript(kLoads).tapWhileDark("next", 0.3).press("next");
enum Step : std::size_t { kDuringIntro, kMiss, kOutOfTurn, kFirstLoad, kNext = 7 };
constexpr double kTryDragSeconds = 0.5;  // the tries' and the miss's drags

constexpr const char* kPackages[] = {"package1", "package2", "package3"};

struct Packing {
    ScriptedRun run{{0, 13}, {14}};
    // The packages' places at the end of each frame.
    std::vector<std::pair<double, std::map<std::string, Vec3>>> places;
    std::optional<bool> heldOnTop;       // "package1", 0.1 s into its load, over everything else
    std::optional<World::Bounds> truck;  // the truck's picture as "next" is pressed
    std::vector<World::Bounds> load;     // and the three packages' pictures then
    std::optional<int> countAtNext;      // packageCount of the controller then
    int mostDrags = 0;                   // objects carrying Drag at once

    void play() {
        run.play(kPlay, 13, [this](World& w) {
            mostDrags = std::max(mostDrags, run.stage.carrying("Drag"));
            if (w.currentSceneIndex() == 13) sample(w);
            return test::untilLoaded(14, 0.5, run)(w);
        });
    }
    double acted(std::size_t step) const { return run.live->actedAt().at(step); }
    // The places at the end of the last frame at or before `t`.
    const std::map<std::string, Vec3>& placesBy(double t) const {
        const auto* last = &places.front().second;
        for (const auto& [when, at] : places)
            if (when <= t + 1e-9) last = &at;
        return *last;
    }
    void sample(World& w) {
        std::map<std::string, Vec3>& now =
            places.emplace_back(w.time(), std::map<std::string, Vec3>{}).second;
        for (const char* name : kPackages) now[name] = w.worldPosition(w.require(name));
        const std::vector<double>& acted = run.live->actedAt();
        if (acted.size() > kFirstLoad && test::crossed(w.time(), acted[kFirstLoad] + 0.1))
            heldOnTop = test::drawnOnTop(w, w.require("package1"));
        if (acted.size() <= kNext) {  // until the frame before the press on "next"
            truck = w.rendererBounds(w.require("truck"));
            load.clear();
            for (const char* name : kPackages) load.push_back(w.rendererBounds(w.require(name)));
            for (const auto& b : w.require("Scene_12").behaviours)
                if (const auto* c = dynamic_cast<const script12*>(b.get()))
                    countAtNext = c->packageCount;
        }
    }
    Trace trace() const { return run.trace(); }
};

// Left of the screen's right edge, in world units.
constexpr float kScreenRight = kDesignW / 2 / 108.0f;

TEST(PackagingStation, ThreePackagesInTurnThenTheTruckLeavesAndNextLeadsToSceneFourteen) {
    Packing p;
    p.play();
    ASSERT_TRUE(p.run.stage.tw.errors().empty()) << p.run.stage.tw.errors().front();
    EXPECT_EQ(p.run.stage.loads(), (std::vector<int>{13, 14}));
    const Trace t = p.trace();

    // During the intro and out of turn no package moves or makes a sound.
    const auto& first = p.places.front().second;
    const auto& afterIntroTry = p.placesBy(p.acted(kDuringIntro) + kTryDragSeconds + 0.1);
    const auto& afterOutOfTurn = p.placesBy(p.acted(kOutOfTurn) + kTryDragSeconds);
    for (const char* name : kPackages) {
        SCOPED_TRACE(name);
        EXPECT_EQ(afterIntroTry.at(name), first.at(name));
        EXPECT_EQ(afterOutOfTurn.at(name), first.at(name));
    }
    const auto downs = t.ev("sound").name("mouse_down").times();
    ASSERT_EQ(downs.size(), 4u) << "the miss and the three loads";
    EXPECT_NEAR(downs[0], p.acted(kMiss), 1e-6);

    // The miss: back on the dock with "incident" as it is let go, the hint shown only while
    // held.
    const double missLetGo = p.acted(kMiss) + kTryDragSeconds;
    test::expectTimes(t.ev("sound").name("incident").times(), {missLetGo});
    EXPECT_EQ(p.placesBy(missLetGo + 0.2).at("package1"), first.at("package1"));
    const Trace hint = t.ev("tint").name("indication").between(p.acted(kMiss), missLetGo + 0.1);
    ASSERT_EQ(hint.size(), 2u);
    EXPECT_EQ(hint[0]["rgba"][3], 1.0);
    EXPECT_EQ(hint[1]["rgba"][3], 0.0);
    EXPECT_EQ(p.heldOnTop, true) << "a held package is drawn over everything else";

    // Three loads, in order, one package draggable at a time.
    const Trace fits = t.ev("remove").where(is("behaviour", "Drag"));
    EXPECT_EQ(fits.strings("name"), (std::vector<std::string>{"package1", "package2", "package3"}));
    EXPECT_EQ(p.mostDrags, 1);

    // The truck has left with the whole load, off the screen, before "next" is pressed.
    ASSERT_TRUE(p.truck.has_value());
    EXPECT_GT(p.truck->min.x, kScreenRight);
    for (const World::Bounds& b : p.load) EXPECT_GT(b.min.x, kScreenRight);
    EXPECT_EQ(p.countAtNext, 3);

    // The controller pauses no tweens of the third package as it drops (it does the first
    // two's), and "next" stays off until the end.
    ASSERT_EQ(fits.size(), 3u);
    for (std::size_t n = 0; n < 3; ++n) {
        const double drop = fits[n]["t"].get<double>();
        EXPECT_EQ(t.ev("tween").name(kPackages[n]).kind("pause").between(drop, drop + 0.1).size(),
                  n < 2 ? 1u : 0u)
            << kPackages[n];
    }
    EXPECT_EQ(t.ev("button").name("next").where(on).size(), 1u);

    // "next": the tap while it slides in does nothing; the press that counts loads scene 14 a
    // second later, once.
    test::expectTimes(t.ev("press").name("next").times(), {p.acted(kNext)});
    EXPECT_EQ(t.ev("input").where(is("op", "up")).where(is("object", "next")).size(), 2u);
    ASSERT_EQ(p.run.stage.loadTimes(14).size(), 1u);
    EXPECT_NEAR(p.run.stage.loadTimes(14)[0] - p.acted(kNext), 1.0, 1e-5);
}

// Wherever inside "react" a package was let go, it ends at its own place: the first two local
// to their parent, the third in the world; each drop here enters the zone at another point.
TEST(PackagingStation, EachPackageEndsAtItsPlaceOnTheTruck) {
    ScriptedRun run{{0, 13}, {14}};
    std::map<std::string, Vec3> dropped, placed;
    std::map<std::string, std::string> parents;
    run.play(kLoads, 13, [&](World& w) {
        const Trace t(run.stage.tw.trace.events);
        const Trace fits = t.ev("remove").where(is("behaviour", "Drag"));
        for (std::size_t n = 0; n < fits.size(); ++n) {
            const std::string name = fits[n]["name"];
            SceneObject& o = w.require(name);
            if (!dropped.count(name)) dropped[name] = w.worldPosition(o);
            if (t.ev("parent").name(name).empty()) {
                placed[name] = o.transform.localPosition;
                const SceneObject* parent = w.object(o.transform.parent);
                parents[name] = parent != nullptr ? parent->name : "";
            }
        }
        return t.ev("parent").size() == 3;
    });
    ASSERT_TRUE(run.stage.tw.errors().empty()) << run.stage.tw.errors().front();
    const std::map<std::string, Vec2> slots{
        {"package1", {-0.35f, -1}}, {"package2", {0.75f, -1}}, {"package3", {1.7f, -1}}};
    ASSERT_EQ(placed.size(), 3u);
    for (const auto& [name, slot] : slots) {
        SCOPED_TRACE(name);
        EXPECT_EQ(parents[name], "") << "local and world places agree for a package at the top";
        EXPECT_NEAR(placed[name].x, slot.x, 1e-4);
        EXPECT_NEAR(placed[name].y, slot.y, 1e-4);
    }
    EXPECT_NE(dropped["package1"].y, dropped["package3"].y) << "the drops were at other points";
}

// The scene file holds every object the rules and the choreography name, in the state the
// station needs at its start, and the checker refuses a file whose controller is not where the
// drag behaviour will call it.
TEST(PackagingStation, SceneDataHoldsWhatTheRulesAndTheChoreographyName) {
    const std::string text = test::shippedScene(13);
    BehaviourRegistry registry;
    addGameBehaviours(registry);
    const SceneResult scene = parseScene(text, "scene13.json", registry);
    ASSERT_EQ(scene.error, "");
    auto object = [&](std::string_view name) -> const ObjectData* {
        for (const ObjectData& o : scene.data->objects)
            if (o.name == name) return &o;
        return nullptr;
    };
    for (const DragRule& r : dragRulesOf(13)) {
        SCOPED_TRACE(r.object);
        const ObjectData* held = object(r.object);
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(held->collider.has_value());
        EXPECT_EQ(held->scale, (Vec3{1, 1, 1})) << "a held package is shown at scale 1";
        EXPECT_LT(held->renderer->sortingOrder, r.pressOrder);
        EXPECT_NE(object(r.hint), nullptr);
        EXPECT_NE(object(r.target), nullptr);
    }
    for (const char* sound : {"mouse_down", "incident", "mouse_up", "truckSound", "pickingSound",
                              "welldone", "swish_ding", "onButton"})
        EXPECT_NE(object(sound), nullptr) << sound;
    // The hint starts hidden; the bars and the drop zone ride on the truck.
    ASSERT_NE(object("indication"), nullptr);
    EXPECT_EQ(object("indication")->sprite->tint.a, 0.0f);
    for (const char* rider : {"bars", "react", "tyre1", "tyre2"}) {
        ASSERT_NE(object(rider), nullptr) << rider;
        EXPECT_EQ(object(rider)->parent, "truck") << rider;
    }
    // Nothing but a held package is drawn at or above the lowest press order.
    for (const ObjectData& o : scene.data->objects) {
        if (!o.renderer) continue;
        EXPECT_LT(o.renderer->sortingOrder, 11) << o.name;
    }

    std::string moved = text;
    moved.replace(moved.find("\"Scene_12\""), 10, "\"Scene_X2\"");
    const SceneResult refused = parseScene(moved, "scene13.json", registry);
    EXPECT_NE(refused.error.find("no object named \"Scene_12\" in this scene"), std::string::npos)
        << refused.error;
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/packaging_station.jsonl).
TEST(PackagingStation, PlaysItsRecordedTimeline) {
    Packing p;
    p.play();
    p.run.expectRecorded("packaging_station");
}

}  // namespace
}  // namespace al
