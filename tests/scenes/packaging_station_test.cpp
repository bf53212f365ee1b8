// The packaging station played from the shipped scene data: the child's drags through the
// pointer path (a try during the intro, a miss, a package out of turn, then the three loads),
// read back from the trace and the world, and the press on "next" that leads to scene 14.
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

using test::hidden;
using test::is;
using test::on;
using test::plays;
using test::ScriptedRun;
using test::shown;
using test::stops;
using test::Trace;
using test::tween;

// Times from the load of scene 13. "package1" can be dragged from 3.7 s; each of the first two
// loads hands over 1.5 s after its drop; "next" works 3.8 s after the third.
const std::string kPlay = test::Script()
                              .scene(13)
                              .drag(2.0, "package1", "react", 0.5)  // during the intro
                              .drag(4.0, "package1", "dock", 0.5)   // not onto the truck: a miss
                              .drag(5.0, "package2", "react", 0.5)  // not its turn
                              .drag(6.0, "package1", "react", 0.5)
                              .drag(8.0, "package2", "react", 0.5)
                              .drag(10.0, "package3", "react", 0.5)
                              .press(13.5, "next")  // sliding in, not yet on
                              .press(15.0, "next")
                              .text();

constexpr const char* kPackages[] = {"package1", "package2", "package3"};

struct Packing {
    ScriptedRun run{{0, 13}, {14}};
    std::map<double, std::map<std::string, Vec3>> places;  // sampled at chosen times
    std::optional<bool> heldOnTop;       // "package1", held at 6.1 s, over everything else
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
    bool at(const World& w, double t) const { return std::abs(w.time() - t) < 0.5 / 60; }
    void sample(World& w) {
        for (double t : {1.9, 2.6, 4.7, 5.7})
            if (at(w, t))
                for (const char* name : kPackages)
                    places[t][name] = w.worldPosition(w.require(name));
        if (at(w, 6.1)) {
            const SceneObject& held = w.require("package1");
            heldOnTop = test::drawnOnTop(w, held);
        }
        if (at(w, 14.99)) {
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
    ASSERT_EQ(p.places.size(), 4u);
    for (const char* name : kPackages) {
        SCOPED_TRACE(name);
        EXPECT_EQ(p.places[2.6][name], p.places[1.9][name]);
        EXPECT_EQ(p.places[5.7][name], p.places[1.9][name]);
    }
    const auto downs = t.ev("sound").name("mouse_down").times();
    ASSERT_EQ(downs.size(), 4u) << "the miss and the three loads";
    EXPECT_NEAR(downs[0], 4.0, 1e-5);

    // The miss: back on the dock with "incident", the hint shown only while held.
    const auto incidents = t.ev("sound").name("incident").times();
    ASSERT_EQ(incidents.size(), 1u);
    EXPECT_NEAR(incidents[0], 4.5, 1e-5);
    EXPECT_EQ(p.places[4.7]["package1"], p.places[1.9]["package1"]);
    const Trace hint = t.ev("tint").name("indication").between(4.0, 4.6);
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

    // "next": the press while it slides in does nothing; the one that counts loads scene 14 a
    // second later, once.
    const auto presses = t.ev("press").name("next").times();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_NEAR(presses[0], 15.0, 1e-5);
    ASSERT_EQ(p.run.stage.loadTimes(14).size(), 1u);
    EXPECT_NEAR(p.run.stage.loadTimes(14)[0] - presses[0], 1.0, 1e-5);
}

TEST(PackagingStation, EveryActionAtItsTime) {
    Packing p;
    p.play();
    ASSERT_TRUE(p.run.stage.tw.errors().empty()) << p.run.stage.tw.errors().front();
    const Trace t = p.trace();
    std::map<std::string, double> bases{{"start", p.run.stage.loadTimes(13).at(0)},
                                        {"next", t.ev("press").name("next").first()}};
    const Trace fits = t.ev("remove").where(is("behaviour", "Drag"));
    ASSERT_EQ(fits.size(), 3u);
    for (int n = 0; n < 3; ++n) bases["drop" + std::to_string(n + 1)] = fits[n]["t"].get<double>();

    std::vector<test::TimelineRow> rows = {
        // Start handler and intro: the truck backs in, the bars go down.
        {"start", 0, "button", "next", test::off},
        {"start", 0, "ad", "", is("call", "RequestBannerAd")},
        {"start", 0.3, "sound", "truckSound", plays()},
        {"start", 0.3, "tween", "truck", tween("move", "x", 1.8, 2, "linear", true)},
        {"start", 0.3, "tween", "tyre1", tween("rotate", "z", 1080, 2, "linear", true)},
        {"start", 0.3, "tween", "tyre2", tween("rotate", "z", 1080, 2, "linear", true)},
        {"start", 2.3, "sound", "truckSound", stops()},
        {"start", 2.5, "sound", "pickingSound", plays()},
        {"start", 2.5, "tween", "bars", tween("move", "y", -1.49, 1, "linear", true)},
        {"start", 3.5, "attach", "package1", is("behaviour", "ScaleBtnEffect")},
        {"start", 3.7, "attach", "package1", is("behaviour", "Drag")},
        // The first two drops: each glides to its place, then the next package.
        {"drop1", 0.3, "tween", "package1", tween("move", "x", -0.35, 1, "linear", true)},
        {"drop1", 1.3, "attach", "package2", is("behaviour", "ScaleBtnEffect")},
        {"drop1", 1.5, "attach", "package2", is("behaviour", "Drag")},
        {"drop2", 0.3, "tween", "package2", tween("move", "x", 0.75, 1, "linear", true)},
        {"drop2", 1.3, "attach", "package3", is("behaviour", "ScaleBtnEffect")},
        {"drop2", 1.5, "attach", "package3", is("behaviour", "Drag")},
        // The third: to a world place, the bars in front and up, the load fixed, off it goes.
        {"drop3", 0.3, "tween", "package3", tween("move", "x", 1.7, 0.5, "linear", false)},
        {"drop3", 0.8, "sound", "pickingSound", plays()},
        {"drop3", 0.8, "sorting", "bars", is("order", 15)},
        {"drop3", 0.8, "tween", "bars", tween("move", "y", -0.3, 1, "linear", true)},
        {"drop3", 1.8, "parent", "package3", is("parent", "truck")},
        {"drop3", 1.8, "parent", "package1", is("parent", "truck")},
        {"drop3", 1.8, "parent", "package2", is("parent", "truck")},
        {"drop3", 2.0, "sound", "truckSound", plays()},
        {"drop3", 2.0, "tween", "truck", tween("move", "x", 8, 2, "linear", true)},
        {"drop3", 2.0, "tween", "tyre1", tween("rotate", "z", -1080, 2, "linear", true)},
        {"drop3", 2.0, "tween", "tyre2", tween("rotate", "z", -1080, 2, "linear", true)},
        {"drop3", 3.0, "sound", "truckSound", stops()},
        {"drop3", 3.0, "sound", "welldone", plays()},
        {"drop3", 3.0, "particles", "taskparticles", plays()},
        {"drop3", 3.0, "sound", "swish_ding", plays()},
        {"drop3", 3.0, "tween", "next", tween("move", "x", 3.95, 0.8, "easeOutBack", false)},
        {"drop3", 3.8, "attach", "next", is("behaviour", "LeftArrowEffect")},
        {"drop3", 3.8, "button", "next", on},
        {"next", 0, "sound", "onButton", plays()},
    };
    // What every drop does at once: the sound, the package's tweens stopped by Drag, the pause
    // of the first two packages, the hint paused and hidden.
    for (int n = 0; n < 3; ++n) {
        const std::string drop = "drop" + std::to_string(n + 1);
        const char* base = bases.find(drop)->first.c_str();
        rows.push_back({base, 0, "sound", "mouse_up", plays()});
        rows.push_back({base, 0, "tween", kPackages[n], is("kind", "stop")});
        rows.push_back({base, 0, "tween", "indication", is("kind", "pause")});
        rows.push_back({base, 0, "tint", "indication", hidden});
        if (n < 2) rows.push_back({base, 0, "tween", kPackages[n], is("kind", "pause")});
    }
    test::expectTimeline(t, bases, rows);

    // The controller pauses no tweens of the third package, and "next" stays off until the end.
    EXPECT_TRUE(t.ev("tween")
                    .name("package3")
                    .kind("pause")
                    .between(bases["drop3"], bases["drop3"] + 0.1)
                    .empty());
    EXPECT_EQ(t.ev("button").name("next").where(on).size(), 1u);
}

// Wherever inside "react" a package was let go, it ends at its own place: the first two local
// to their parent, the third in the world; each drop here enters the zone at another point.
TEST(PackagingStation, EachPackageEndsAtItsPlaceOnTheTruck) {
    ScriptedRun run{{0, 13}, {14}};
    std::map<std::string, Vec3> dropped, placed;
    std::map<std::string, std::string> parents;
    run.play(kPlay, 13, [&](World& w) {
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
