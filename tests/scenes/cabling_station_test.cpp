// The cabling, cover and drilling station played from the shipped scene data: the child's drags
// through the pointer path (the drill during the intro and before its turn, a miss, the
// three cables and the cover, the drill held over screws whose targets are off, the four
// screws), read back from the trace, and the press on "next" that leads to scene 9.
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
using test::plays;
using test::ScriptedRun;
using test::shown;
using test::Trace;

// Times from the load of scene 8. "cable1" can be dragged from 4.2 s; a cable or the cover
// hands over 2.0 s (the drill 2.5 s) after its fit, the drill 2.4 s after each screw, and
// "next" works 6.5 s after the fourth.
const std::string kPlay = test::Script()
                              .scene(8)
                              .drag(2.0, "drill", "rect5", 0.5)   // during the intro
                              .drag(4.5, "cable1", "rect5", 0.5)  // the wrong place: a miss
                              .drag(5.5, "drill", "rect5", 0.5)   // not its turn
                              .drag(6.5, "cable1", "rect1", 0.5)
                              .drag(9.5, "cable2", "rect2", 0.5)
                              .drag(12.5, "cable3", "rect3", 0.5)
                              .drag(15.5, "cover", "rect4", 0.5)
                              // Over the second screw, still off, round the first one.
                              .down(19.0, 528, 432)  // the drill at the supply spot (-4, 1)
                              .move(19.1, 528, 270)
                              .move(19.3, 1178, 270)
                              .move(19.5, 1178, 467)  // its place at the second screw
                              .up(19.6, 1178, 467)
                              .drag(20.0, "drill", "rect5", 0.5)
                              .drag(23.5, "drill", "rect5", 0.5)  // the screw just driven
                              .drag(24.5, "drill", "rect6", 0.5)
                              .drag(28.0, "drill", "rect7", 0.5)
                              .drag(31.5, "drill", "rect8", 0.5)
                              .press(38.0, "next")  // sliding in, not yet on
                              .press(39.5, "next")
                              .text();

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
    std::map<double, Vec3> drillAt, drillScale;  // sampled at chosen times
    std::optional<int> counter;                  // the controller's, at the last frame of scene 8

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
        for (double t : {1.0, 2.3, 5.9, 6.4, 35.5, 37.0})
            if (std::abs(w.time() - t) < 0.5 / 60) {
                drillAt[t] = w.worldPosition(drill);
                drillScale[t] = drill.transform.localScale;
            }
        for (const auto& b : w.require("Scene_7").behaviours)
            if (const auto* c = dynamic_cast<const script7*>(b.get())) counter = c->counter;
    }
    Trace trace() const { return run.trace(); }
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

    // During the intro and before its turn nothing moves and nothing sounds; a miss, and the
    // drill held over a screw whose target is off, go back with "incident".
    EXPECT_EQ(c.drillAt[2.3], c.drillAt[1.0]);
    EXPECT_EQ(c.drillAt[6.4], c.drillAt[1.0]);
    EXPECT_NEAR(t.ev("sound").name("mouse_down").first(), 4.5, 1e-5);
    EXPECT_EQ(t.ev("sound").name("mouse_down").size(), 3u + 8u) << "three misses, eight fits";
    EXPECT_EQ(test::offsetsMs(t.ev("sound").name("incident"), c.run.stage.loadTimes(8).at(0)),
              (std::vector<long>{5000, 19600, 24000}));
    EXPECT_EQ(c.drillAt[5.9], c.drillAt[1.0]) << "the drill cannot be moved before the cover";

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
    EXPECT_NEAR(c.drillAt[37.0].x, -7.4f, 1e-4);
    EXPECT_EQ(c.drillScale[35.5], (Vec3{1, 1, 0}));
    EXPECT_EQ(c.drillScale[37.0], (Vec3{1, 1, 0})) << "no trembling once the motor is off";

    // "next": the press while it slides in does nothing; the one that counts loads scene 9 a
    // second later, once.
    const auto presses = t.ev("press").name("next").times();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_NEAR(presses[0], 39.5, 1e-5);
    ASSERT_EQ(c.run.stage.loadTimes(9).size(), 1u);
    EXPECT_NEAR(c.run.stage.loadTimes(9)[0] - presses[0], 1.0, 1e-5);
}

// A move to a local (x, y) in `seconds`, linear.
test::TracePred moveTo(double x, double y, double seconds) {
    return [=](const nlohmann::ordered_json& e) {
        return test::tween("move", "x", x, seconds, "linear", true)(e) && e.contains("y") &&
               std::abs(e["y"].get<double>() - y) < 1e-5;
    };
}
bool near(const nlohmann::ordered_json& v, double want) {
    return v.is_number() && std::abs(v.get<double>() - want) < 1e-5;
}
// The drill's trembling: shake-scale by 0.1 in x and y, 0.15 s a run, looping.
bool shakeLoop(const nlohmann::ordered_json& e) {
    return e["kind"] == "shakeScale" && near(e["x"], 0.1) && near(e["y"], 0.1) &&
           near(e["time"], 0.15) && e.value("looptype", "") == "loop";
}
test::TracePred scaleSet(Vec3 s) {
    return [=](const nlohmann::ordered_json& e) {
        return e["what"] == "localScale" && e["value"][0] == s.x && e["value"][1] == s.y &&
               e["value"][2] == s.z;
    };
}

TEST(CablingStation, EveryActionAtItsTime) {
    Cabling c;
    c.play();
    ASSERT_TRUE(c.run.stage.tw.errors().empty()) << c.run.stage.tw.errors().front();
    const Trace t = c.trace();
    std::map<std::string, double> bases{{"start", c.run.stage.loadTimes(8).at(0)},
                                        {"next", t.ev("press").name("next").first()}};
    const Trace fits = t.ev("remove").where(is("behaviour", "Drag"));
    ASSERT_EQ(fits.size(), 8u);
    const char* fitNames[] = {"cable1", "cable2", "cable3", "cover",
                              "screw1", "screw2", "screw3", "screw4"};
    for (int n = 0; n < 8; ++n) bases[fitNames[n]] = fits[n]["t"].get<double>();

    using test::hidden;
    using test::stops;
    using test::tween;
    const Vec3 off{0, 0, 0}, live{1, 1, 0};
    std::vector<test::TimelineRow> rows = {
        // Start handler and intro: the belt first, then "cable1" into the supply spot.
        {"start", 0, "button", "next", test::off},
        {"start", 0, "tween", "hand1", is("kind", "pause")},
        {"start", 0, "tween", "hand7", is("kind", "pause")},
        {"start", 0, "ad", "", is("call", "RequestBannerAd")},
        {"start", 0.3, "sound", "railsSound", plays()},
        {"start", 0.3, "tween", "bottom2", tween("move", "x", 9.6, 3, "linear", true)},
        {"start", 0.3, "tween", "wheel7", tween("rotate", "z", -1500, 3, "linear", true)},
        {"start", 3.3, "sound", "railsSound", stops()},
        {"start", 3.5, "tween", "cable1", moveTo(-4, 1, 0.5)},
        {"start", 4.0, "sound", "swish_ding", plays()},
        {"start", 4.0, "attach", "cable1", is("behaviour", "ScaleBtnEffect")},
        {"start", 4.2, "attach", "cable1", is("behaviour", "Drag")},
        // The cover: the screw heads show, the drill slides in, only the first target stays.
        {"cover", 0, "sound", "mouse_up", plays()},
        {"cover", 0, "tween", "cover", is("kind", "pause")},
        {"cover", 0.3, "sound", "wheelSound", plays()},
        {"cover", 0.3, "particles", "task9", plays()},
        {"cover", 0.3, "tint", "bp9", shown},
        {"cover", 0.3, "tint", "nut1", shown},
        {"cover", 0.3, "tint", "nut4", shown},
        {"cover", 0.3, "tint", "cover", hidden},
        {"cover", 0.3, "destroy", "cover", nullptr},
        {"cover", 1.3, "particles", "task9", test::stops()},
        {"cover", 1.3, "tween", "drill", moveTo(-4, 1, 1.0)},
        {"cover", 2.3, "sound", "swish_ding", plays()},
        {"cover", 2.3, "set", "rect6", scaleSet(off)},
        {"cover", 2.3, "set", "rect8", scaleSet(off)},
        {"cover", 2.3, "attach", "drill", is("behaviour", "ScaleBtnEffect")},
        {"cover", 2.5, "attach", "drill", is("behaviour", "Drag")},
        // After the fourth screw: "rect8" off, the drill leaves, the belt, the celebration.
        {"screw4", 1.6, "set", "rect8", scaleSet(off)},
        {"screw4", 1.7, "tween", "drill", tween("move", "x", -8, 1, "easeInOutElastic", true)},
        {"screw4", 2.7, "sound", "railsSound", plays()},
        {"screw4", 2.7, "tween", "bottom2", tween("move", "x", 19.2, 3, "linear", true)},
        {"screw4", 2.7, "tween", "wheel1", tween("rotate", "z", -1500, 3, "linear", true)},
        {"screw4", 5.7, "sound", "railsSound", stops()},
        {"screw4", 5.7, "sound", "welldone", plays()},
        {"screw4", 5.7, "particles", "taskparticles", plays()},
        {"screw4", 5.7, "sound", "swish_ding", plays()},
        {"screw4", 5.7, "tween", "next", tween("move", "x", 3.95, 0.8, "easeOutBack", false)},
        {"screw4", 6.5, "attach", "next", is("behaviour", "LeftArrowEffect")},
        {"screw4", 6.5, "button", "next", on},
        {"next", 0, "sound", "onButton", plays()},
    };
    // Each cable: the drop accepted, the swap with particles 0.3 s on, the next item 1.3 s on.
    struct Cable {
        const char *name, *hint, *effect, *fitted, *next;
    } cables[] = {{"cable1", "hand1", "task6", "bp6", "cable2"},
                  {"cable2", "hand2", "task7", "bp7", "cable3"},
                  {"cable3", "hand3", "task8", "bp8", "cover"}};
    for (const Cable& k : cables) {
        rows.push_back({k.name, 0, "sound", "mouse_up", plays()});
        rows.push_back({k.name, 0, "tween", k.name, is("kind", "stop")});
        rows.push_back({k.name, 0, "tween", k.hint, is("kind", "pause")});
        rows.push_back({k.name, 0, "tint", k.hint, hidden});
        rows.push_back({k.name, 0.3, "sound", "wheelSound", plays()});
        rows.push_back({k.name, 0.3, "particles", k.effect, plays()});
        rows.push_back({k.name, 0.3, "tint", k.fitted, shown});
        rows.push_back({k.name, 0.3, "tint", k.name, hidden});
        rows.push_back({k.name, 0.3, "destroy", k.name, nullptr});
        rows.push_back({k.name, 1.3, "particles", k.effect, stops()});
        rows.push_back({k.name, 1.3, "tween", k.next, moveTo(-4, 1, 0.5)});
        rows.push_back({k.name, 1.8, "sound", "swish_ding", plays()});
        rows.push_back({k.name, 1.8, "attach", k.next, is("behaviour", "ScaleBtnEffect")});
        rows.push_back({k.name, 2.0, "attach", k.next, is("behaviour", "Drag")});
    }
    // Each screw: the drill to its place, driving it for 1.0 s, then (screws 1 to 3) back to
    // the supply spot, the next target live and a fresh Drag.
    struct Screw {
        const char *base, *hint, *head, *target, *next;
        double x, y;
    } screws[] = {{"screw1", "hand4", "nut1", "rect5", "rect6", -1.06, 0.68},
                  {"screw2", "hand5", "nut2", "rect6", "rect7", 2.02, 0.68},
                  {"screw3", "hand6", "nut3", "rect7", "rect8", -1.06, -2.08},
                  {"screw4", "hand7", "nut4", "rect8", nullptr, 2.02, -2.08}};
    for (const Screw& s : screws) {
        rows.push_back({s.base, 0, "sound", "mouse_up", plays()});
        rows.push_back({s.base, 0, "tween", "hand4", is("kind", "pause")});
        rows.push_back({s.base, 0, "tint", s.hint, hidden});
        rows.push_back({s.base, 0.3, "tween", "drill", moveTo(s.x, s.y, 0.1)});
        rows.push_back({s.base, 0.4, "sound", "screwSound", plays()});
        rows.push_back({s.base, 0.4, "tween", "drill", shakeLoop});
        rows.push_back(
            {s.base, 0.4, "tween", s.head, tween("rotate", "z", -1800, 1, "linear", true)});
        rows.push_back({s.base, 1.4, "sound", "screwSound", stops()});
        if (s.next == nullptr) continue;
        rows.push_back({s.base, 1.6, "tween", "drill", moveTo(-4, 1, 0.5)});
        rows.push_back({s.base, 2.1, "set", s.target, scaleSet(off)});
        rows.push_back({s.base, 2.1, "set", s.next, scaleSet(live)});
        rows.push_back({s.base, 2.2, "attach", "drill", is("behaviour", "ScaleBtnEffect")});
        rows.push_back({s.base, 2.4, "attach", "drill", is("behaviour", "Drag")});
    }
    test::expectTimeline(t, bases, rows);
    // The trembling ends with the motor, each time (the stop at the hit itself comes first).
    for (const Screw& s : screws) {
        SCOPED_TRACE(s.base);
        const auto stop = t.ev("tween").name("drill").kind("stop").firstFrom(bases[s.base] + 1e-3);
        ASSERT_TRUE(stop.has_value());
        EXPECT_NEAR(*stop - bases[s.base], 1.4, 1e-5);
        EXPECT_EQ(t.ev("set").name("drill").where(scaleSet(live)).firstFrom(*stop), *stop);
    }

    // The belt's tween starts before the rollers' at this station.
    const Trace advance = t.ev("tween").between(bases["screw4"] + 2.69, bases["screw4"] + 2.71);
    ASSERT_GE(advance.size(), 8u);
    EXPECT_EQ(advance[0]["name"], "bottom2");
    // The drill's hint goes by the screws already driven: each hold shows the next screw's,
    // from the first hold after the screw before it (19.0 s and 23.5 s are misses).
    std::vector<long> firstShown;
    for (const char* h : {"hand4", "hand5", "hand6", "hand7"})
        firstShown.push_back(
            test::offsetsMs(t.ev("tint").name(h).where(shown), bases["start"]).at(0));
    EXPECT_EQ(firstShown, (std::vector<long>{19000, 23500, 28000, 31500}));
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
