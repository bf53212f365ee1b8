// The parts assembly station played from the shipped scene data: the child's drags through the
// pointer path (a try during the intro, a miss, a part out of turn, then the five fits), read
// back from the trace, and the press on "next" that leads to scene 8.
#include "scenes/parts_assembly.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

// Times from the load of scene 7. "part1" can be dragged from 3.7 s; each fit takes 0.8 s to
// hand over to the next part; "next" works 4.6 s after the fifth fit.
const std::string kPlay = test::Script()
                              .scene(7)
                              .drag(2.0, "part1", "rect1", 0.5)  // during the intro
                              .drag(4.0, "part1", "rect2", 0.5)  // the wrong place: a miss
                              .drag(5.0, "part2", "rect2", 0.5)  // not its turn
                              .drag(6.0, "part1", "rect1", 0.5)
                              .drag(8.0, "part2", "rect2", 0.5)
                              .drag(10.0, "part3", "rect3", 0.5)
                              .drag(12.0, "part4", "rect4", 0.5)
                              .drag(14.0, "part5", "rect5", 0.5)
                              .press(18.5, "next")  // sliding in, not yet on
                              .press(20.0, "next")
                              .text();

struct Assembly {
    ScriptedRun run{{0, 7}, {8}};
    std::map<double, std::map<std::string, Vec3>> places;  // sampled at chosen times
    int mostDrags = 0;                                     // objects carrying Drag at once
    std::optional<bool> heldOnTop;  // "part1", held at 6.1 s, drawn over everything else

    void play() {
        run.play(kPlay, 7, [this](World& w) {
            mostDrags = std::max(mostDrags, run.stage.carrying("Drag"));
            for (double t : {1.9, 2.6, 4.7, 5.7})
                if (std::abs(w.time() - t) < 0.5 / 60 && w.currentSceneIndex() == 7)
                    for (const char* name : {"part1", "part2"})
                        places[t][name] = w.worldPosition(w.require(name));
            if (std::abs(w.time() - 6.1) < 0.5 / 60 && w.currentSceneIndex() == 7) {
                const SceneObject& held = w.require("part1");
                heldOnTop = test::drawnOnTop(w, held);
            }
            return test::untilLoaded(8, 0.5, run)(w);
        });
    }
    Trace trace() const { return run.trace(); }
};

TEST(PartsAssemblyStation, FivePartsInTurnThenNextLeadsToSceneEight) {
    Assembly a;
    a.play();
    ASSERT_TRUE(a.run.stage.tw.errors().empty()) << a.run.stage.tw.errors().front();
    EXPECT_EQ(a.run.stage.loads(), (std::vector<int>{7, 8}));
    const Trace t = a.trace();

    // During the intro and out of turn a part does not move and makes no sound.
    ASSERT_EQ(a.places.size(), 4u);
    for (double when : {2.6, 5.7}) {
        SCOPED_TRACE(when);
        const double before = when < 3 ? 1.9 : 4.7;
        EXPECT_EQ(a.places[when]["part1"], a.places[1.9]["part1"]);
        EXPECT_EQ(a.places[when]["part2"], a.places[before]["part2"]);
    }
    const auto downs = t.ev("sound").name("mouse_down").times();
    ASSERT_EQ(downs.size(), 6u) << "the miss and the five fits";
    EXPECT_NEAR(downs[0], 4.0, 1e-5);

    // The miss: back in its place with "incident", its hint shown only while held.
    EXPECT_EQ(t.ev("sound").name("incident").times().size(), 1u);
    EXPECT_NEAR(t.ev("sound").name("incident").first(), 4.5, 1e-5);
    EXPECT_EQ(a.places[4.7]["part1"], a.places[1.9]["part1"]);
    EXPECT_EQ(a.heldOnTop, true) << "a held part is drawn over everything else";
    const Trace hand1 = t.ev("tint").name("hand1").between(4.0, 4.6);
    ASSERT_EQ(hand1.size(), 2u);
    EXPECT_EQ(hand1[0]["rgba"][3], 1.0);
    EXPECT_EQ(hand1[1]["rgba"][3], 0.0);

    // Five fits, in order, one part draggable at a time.
    const Trace fits = t.ev("remove").where(is("behaviour", "Drag"));
    EXPECT_EQ(fits.strings("name"),
              (std::vector<std::string>{"part1", "part2", "part3", "part4", "part5"}));
    EXPECT_EQ(a.mostDrags, 1);

    // "next": the press while it slides in does nothing; the one that counts loads scene 8 a
    // second later, once.
    const auto presses = t.ev("press").name("next").times();
    ASSERT_EQ(presses.size(), 1u);
    EXPECT_NEAR(presses[0], 20.0, 1e-5);
    ASSERT_EQ(a.run.stage.loadTimes(8).size(), 1u);
    EXPECT_NEAR(a.run.stage.loadTimes(8)[0] - presses[0], 1.0, 1e-5);
}

TEST(PartsAssemblyStation, EveryActionAtItsTime) {
    Assembly a;
    a.play();
    ASSERT_TRUE(a.run.stage.tw.errors().empty()) << a.run.stage.tw.errors().front();
    const Trace t = a.trace();
    std::map<std::string, double> bases{{"start", a.run.stage.loadTimes(7).at(0)},
                                        {"next", t.ev("press").name("next").first()}};
    const Trace fits = t.ev("remove").where(is("behaviour", "Drag"));
    ASSERT_EQ(fits.size(), 5u);
    const char* fitNames[] = {"fit1", "fit2", "fit3", "fit4", "fit5"};
    for (int n = 0; n < 5; ++n) bases[fitNames[n]] = fits[n]["t"].get<double>();

    using test::hidden;
    using test::stops;
    using test::tween;
    std::vector<test::TimelineRow> rows = {
        // Start handler and intro.
        {"start", 0, "ad", "", is("call", "ShowSecondaryInterstitial")},
        {"start", 0, "button", "next", test::off},
        {"start", 0, "tween", "hand4", is("kind", "pause")},
        {"start", 0, "ad", "", is("call", "DestroyBannerAd")},
        {"start", 0.3, "sound", "railsSound", plays()},
        {"start", 0.3, "tween", "bottom2", tween("move", "x", 9.6, 3, "linear", true)},
        {"start", 0.3, "tween", "wheel7", tween("rotate", "z", -1500, 3, "linear", true)},
        {"start", 3.3, "sound", "railsSound", stops()},
        {"start", 3.5, "attach", "part1", is("behaviour", "ScaleBtnEffect")},
        {"start", 3.7, "attach", "part1", is("behaviour", "Drag")},
        // The fifth fit: the belt carries the computer on, the celebration, "next".
        {"fit5", 0.3, "tint", "bp4", shown},
        {"fit5", 0.6, "sound", "railsSound", plays()},
        {"fit5", 0.6, "tween", "bottom2", tween("move", "x", 19.2, 3, "linear", true)},
        {"fit5", 0.6, "tween", "wheel1", tween("rotate", "z", -1500, 3, "linear", true)},
        {"fit5", 3.6, "sound", "railsSound", stops()},
        {"fit5", 3.6, "sound", "welldone", plays()},
        {"fit5", 3.6, "particles", "taskparticles", plays()},
        {"fit5", 3.6, "sound", "swish_ding", plays()},
        {"fit5", 3.6, "tween", "next", tween("move", "x", 3.95, 1, "easeOutBack", false)},
        {"fit5", 3.6, "tween", "next", tween("rotate", "z", -1440, 1, "linear", false)},
        {"fit5", 4.6, "attach", "next", is("behaviour", "LeftArrowEffect")},
        {"fit5", 4.6, "button", "next", on},
        {"next", 0, "sound", "onButton", plays()},
    };
    // Each fit: the drop accepted, the swap 0.3 s on, the next part's pulse and Drag. The
    // fourth shows its fitted drive at once (it would otherwise vanish until the fifth).
    struct Fit {
        const char *part, *hint, *fitted, *next;
    } each[] = {{"part1", "hand1", "bp1", "part2"},
                {"part2", "hand2", "bp2", "part3"},
                {"part3", "hand1", "bp3", "part4"},
                {"part4", "hand3", "bp4", "part5"},
                {"part5", "hand4", "bp5", nullptr}};
    for (int n = 0; n < 5; ++n) {
        const Fit& f = each[n];
        rows.push_back({fitNames[n], 0, "sound", "mouse_up", plays()});
        rows.push_back({fitNames[n], 0, "tween", f.part, is("kind", "stop")});
        rows.push_back({fitNames[n], 0, "tween", f.part, is("kind", "pause")});
        rows.push_back({fitNames[n], 0, "tween", f.hint, is("kind", "pause")});
        rows.push_back({fitNames[n], 0, "tint", f.hint, hidden});
        rows.push_back({fitNames[n], 0.3, "sound", "wheelSound", plays()});
        rows.push_back({fitNames[n], 0.3, "tint", f.fitted, shown});
        rows.push_back({fitNames[n], 0.3, "tint", f.part, hidden});
        if (f.next == nullptr) continue;
        rows.push_back({fitNames[n], 0.6, "attach", f.next, is("behaviour", "ScaleBtnEffect")});
        rows.push_back({fitNames[n], 0.8, "attach", f.next, is("behaviour", "Drag")});
    }
    test::expectTimeline(t, bases, rows);

    // The belt's tween starts before the rollers' at this station.
    const Trace advance = t.ev("tween").between(bases["fit5"] + 0.59, bases["fit5"] + 0.61);
    ASSERT_GE(advance.size(), 8u);
    EXPECT_EQ(advance[0]["name"], "bottom2");
    // No fitted part shows before its own fit.
    for (int n = 0; n < 5; ++n)
        EXPECT_GE(t.ev("tint").name(each[n].fitted).where(shown).first(), bases[fitNames[n]]);
}

// The scene file holds every object the rules of its scene name, and the checker refuses a
// file whose controller is not where the drag behaviour will call it.
TEST(PartsAssemblyStation, SceneDataHoldsWhatTheDragRulesName) {
    const std::string text = test::shippedScene(7);
    BehaviourRegistry registry;
    addGameBehaviours(registry);
    const SceneResult scene = parseScene(text, "scene07.json", registry);
    ASSERT_EQ(scene.error, "");
    auto has = [&](std::string_view name) {
        return std::any_of(scene.data->objects.begin(), scene.data->objects.end(),
                           [&](const ObjectData& o) { return o.name == name; });
    };
    for (const DragRule& r : dragRulesOf(7)) {
        SCOPED_TRACE(r.object);
        EXPECT_TRUE(has(r.object));
        EXPECT_TRUE(has(r.hint));
        EXPECT_TRUE(has(r.target));
    }
    for (const char* sound : {"mouse_down", "incident"}) EXPECT_TRUE(has(sound)) << sound;

    std::string moved = text;
    moved.replace(moved.find("\"Scene_6\""), 9, "\"Scene_X\"");
    const SceneResult refused = parseScene(moved, "scene07.json", registry);
    EXPECT_NE(refused.error.find("no object named \"Scene_6\" in this scene"), std::string::npos)
        << refused.error;
}

// The visit's whole timeline, event for event and in its order within each frame, against
// its recording (tests/fixtures/traces/parts_assembly.jsonl).
TEST(PartsAssemblyStation, PlaysItsRecordedTimeline) {
    Assembly a;
    a.play();
    a.run.expectRecorded("parts_assembly");
}

}  // namespace
}  // namespace al
